// The residual statistics of korvin-table --summary.

#include <cmath>
#include <string>

#include "models/numeric.h"
#include "table/shortest_float.h"
#include "table/table.h"

namespace {

constexpr const char* kEquationNames[kEquationCount] = {"api1990", "api1985", "asme1984"};

void add(ResidualStats& s, float value) {
  // Welford's update: stable whatever the size and spread of the residuals.
  ++s.count;
  const long double delta = value - s.mean;
  s.mean += delta / s.count;
  s.sum_squares += delta * (value - s.mean);
  if (s.count == 1 || value < s.min) s.min = value;
  if (s.count == 1 || value > s.max) s.max = value;
}

// A statistic as a single; empty when it lies beyond the single range.
void put_statistic(std::string& out, long double v) {
  const float f = to_single(v);
  if (!std::isfinite(f)) return;
  char buf[kMaxShortestFloatLength];
  out.append(buf, static_cast<std::size_t>(put_shortest(buf, f) - buf));
}

}  // namespace

void add_to_summary(Summary& summary, const TableRow& row, const RowResult& result) {
  if (!row.has_measured) return;
  for (int e = 0; e < kEquationCount; ++e) {
    if (result.has_residual[e]) add(summary.stats[e], result.residual[e]);
  }
}

void write_summary(const Summary& summary, std::string& out) {
  out += kSummaryHeader;
  for (int e = 0; e < kEquationCount; ++e) {
    const ResidualStats& s = summary.stats[e];
    out += kEquationNames[e];
    out += ',';
    out += std::to_string(s.count);
    out += ',';
    if (s.count > 0) put_statistic(out, s.mean);
    out += ',';
    if (s.count > 1) put_statistic(out, std::sqrt(s.sum_squares / (s.count - 1)));
    out += ',';
    if (s.count > 0) put_statistic(out, s.min);
    out += ',';
    if (s.count > 0) put_statistic(out, s.max);
    out += '\n';
  }
}
