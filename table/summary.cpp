// The residual statistics of korvin-table --summary.

#include <charconv>
#include <cmath>
#include <string>

#include "models/numeric.h"
#include "table/shortest_float.h"
#include "table/table.h"

namespace {

constexpr const char* kEquationNames[kAllEquations] = {"api1990", "api1985", "asme1984", "iso2003"};

void add(ResidualStats& s, double value) {
  // Welford's update: stable whatever the size and spread of the residuals.
  ++s.count;
  const long double delta = value - s.mean;
  s.mean += delta / s.count;
  s.sum_squares += delta * (value - s.mean);
  if (s.count == 1 || value < s.min) s.min = value;
  if (s.count == 1 || value > s.max) s.max = value;
}

// A statistic in the precision of its equation's residuals, single or
// double; empty when it lies beyond that range.
void put_statistic(std::string& out, long double v, bool single) {
  char buf[32];
  char* end = buf;
  if (single) {
    const float f = to_single(v);
    if (!std::isfinite(f)) return;
    end = put_shortest(buf, f);
  } else {
    const double d = static_cast<double>(v);
    if (!std::isfinite(d)) return;
    end = std::to_chars(buf, buf + sizeof buf, d).ptr;
  }
  out.append(buf, static_cast<std::size_t>(end - buf));
}

}  // namespace

void add_to_summary(Summary& summary, const TableRow& row, const RowResult& result) {
  if (!row.has_measured) return;
  for (int e = 0; e < kHistoricCount; ++e) {
    if (result.has_residual[e]) add(summary.stats[e], result.residual[e]);
  }
  if (result.has_residual_iso2003) add(summary.stats[kIso2003], result.residual_iso2003);
}

void write_summary(const Summary& summary, std::string& out) {
  out += kSummaryHeader;
  for (int e = 0; e < kAllEquations; ++e) {
    const ResidualStats& s = summary.stats[e];
    const bool single = e < kHistoricCount;
    out += kEquationNames[e];
    out += ',';
    out += std::to_string(s.count);
    out += ',';
    if (s.count > 0) put_statistic(out, s.mean, single);
    out += ',';
    if (s.count > 1) put_statistic(out, std::sqrt(s.sum_squares / (s.count - 1)), single);
    out += ',';
    if (s.count > 0) put_statistic(out, s.min, single);
    out += ',';
    if (s.count > 0) put_statistic(out, s.max, single);
    out += ',';
    // The mean square is the squared mean plus the spread about it.
    if (s.count > 0)
      put_statistic(out, std::sqrt(s.mean * s.mean + s.sum_squares / s.count), single);
    out += '\n';
  }
}
