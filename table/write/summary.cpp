/*
 * Keeps running statistics of the residuals per equation, without storing the residuals, and
 * writes one record for each equation. A row is first reduced to its values and a mask of those
 * present, which are then added to the statistics. Summaries of separate parts can be merged, and
 * the deviation and rms are derived only on writing.
 */
#include "table/write/summary.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "models/numeric.h"

namespace korvin {
namespace {

// A statistic in the precision of its equation's residuals, single or
// double; empty when it lies beyond that range.
OutputCell statistic_cell(bool present, long double v, bool single) {
  // Tested after the conversion: a finite long double can become infinite in the narrower type,
  // and put_shortest takes no infinity.
  if (single) {
    const float f = to_single(v);
    return single_cell(present && std::isfinite(f), f);
  }
  const double d = static_cast<double>(v);
  return double_cell(present && std::isfinite(d), d);
}

}  // namespace

void add_residual(ResidualStats& s, double value) {
  // Welford's update: stable whatever the size and spread of the residuals.
  ++s.count;
  // delta is taken from the old mean, the second factor below from the new one. For 2 then 4:
  // delta 2, mean 3, sum_squares 2 * 1 = 2.
  const long double delta = value - s.mean;
  s.mean += delta / s.count;
  s.sum_squares += delta * (value - s.mean);
  if (s.count == 1 || value < s.min) s.min = value;
  if (s.count == 1 || value > s.max) s.max = value;
}

SummaryValues summary_values(const TableRow& row, const RowResult& result) {
  SummaryValues v;
  for (int e = 0; e < kAllEquations; ++e) {
    // A solved row counts its difference from the base equation instead of a residual, whether or
    // not it has a measured value.
    const bool present = result.solved ? result.solved->has_difference[e]
                                       : row.has_measured && residual_of(result, e, v.value[e]);
    if (result.solved && present) v.value[e] = result.solved->difference[e];
    if (present) v.present |= 1u << e;
  }
  return v;
}

void add_to_summary(Summary& summary, const SummaryValues& values) {
  for (int e = 0; e < kAllEquations; ++e) {
    if ((values.present >> e & 1) != 0) add_residual(summary.stats[e], values.value[e]);
  }
}

void add_to_summary(Summary& summary, const TableRow& row, const RowResult& result) {
  add_to_summary(summary, summary_values(row, result));
}

void merge_stats(ResidualStats& into, const ResidualStats& later) {
  if (later.count == 0) return;
  // Copied whole, so that the min and max of an empty summary never enter the comparison below.
  if (into.count == 0) {
    into = later;
    return;
  }
  const long double a = static_cast<long double>(into.count);
  const long double b = static_cast<long double>(later.count);
  const long double n = a + b;
  // Needs both means before the merge. {2} with {4, 6}: delta 3, mean 2 + 3 * 2/3 = 4, sum_squares
  // 0 + 2 + 9 * 2/3 = 8.
  const long double delta = later.mean - into.mean;
  into.mean += delta * (b / n);
  into.sum_squares += later.sum_squares + delta * delta * (a * b / n);
  into.count += later.count;
  into.min = std::min(into.min, later.min);
  into.max = std::max(into.max, later.max);
}

void merge_summary(Summary& into, const Summary& later) {
  for (int e = 0; e < kAllEquations; ++e) merge_stats(into.stats[e], later.stats[e]);
}

void write_summary(const Summary& summary, const RecordStyle& style, std::string& out) {
  static const std::vector<std::string> names = {"equation", "count", "mean", "stddev",
                                                 "min",      "max",   "rms"};
  write_header_line(style, names, out);
  for (int e = 0; e < kAllEquations; ++e) {
    const ResidualStats& s = summary.stats[e];
    const bool single = kEquations[e].precision == Precision::kSingle;
    // Divided by count - 1, so it needs two residuals: 2, 4, 6 give sqrt(8 / 2) = 2.
    const long double stddev = s.count > 1 ? std::sqrt(s.sum_squares / (s.count - 1)) : 0;
    // The mean square is the squared mean plus the spread about it.
    const long double rms = s.count > 0 ? std::sqrt(s.mean * s.mean + s.sum_squares / s.count) : 0;
    const OutputCell cells[] = {
        text_cell(kEquations[e].id),
        code_cell(s.count),
        statistic_cell(s.count > 0, s.mean, single),
        statistic_cell(s.count > 1, stddev, single),
        statistic_cell(s.count > 0, s.min, single),
        statistic_cell(s.count > 0, s.max, single),
        statistic_cell(s.count > 0, rms, single),
    };
    write_record(style, names, cells, out);
  }
}

}  // namespace korvin
