// The evaluation of one row: the equations, their limits, the ISO
// uncertainty and the residuals.

#include <cmath>

#include "models/api1985_asme1984.h"
#include "models/api1990.h"
#include "models/iso2003.h"
#include "models/numeric.h"
#include "table/limits.h"
#include "table/table.h"

using korvin::compute_api1985_asme1984;
using korvin::compute_api1990;
using korvin::compute_iso2003;
using korvin::compute_residual;
using korvin::uncertainty_iso2003;

namespace {

constexpr std::int16_t kFlangeTaps = 1;

// The residual of the ISO Cd in double precision: ((M - C) * 100) / M, or
// false where it is not a finite number.
bool residual_iso2003(double measured, double cd, double& residual) {
  if (measured == 0) return false;
  const double r = ((measured - cd) * 100) / measured;
  if (!std::isfinite(r)) return false;
  residual = r;
  return true;
}

}  // namespace

RowResult evaluate_row(const TableRow& row) {
  RowResult r;
  compute_api1985_asme1984(kFlangeTaps, row.reynolds, row.beta, row.diameter, r.cd[kApi1985],
                           r.cd[kAsme1984], r.status_api1985_asme1984);
  compute_api1990(kFlangeTaps, row.reynolds, row.beta, row.diameter, r.cd[kApi1990],
                  r.status_api1990);
  r.has_cd[kApi1990] = r.status_api1990 <= 100;
  r.has_cd[kApi1985] = r.has_cd[kAsme1984] = r.status_api1985_asme1984 <= 100;
  r.has_cd_iso2003 =
      compute_iso2003(row.reynolds_double, row.beta_double, row.diameter_double, r.cd_iso2003);

  r.failed_limits =
      check_limits({row.beta_double, row.diameter_double, row.diameter_mm, row.reynolds_double});
  r.has_uncertainty_iso2003 = inside_limits(r.failed_limits, kIso2003) &&
                              uncertainty_iso2003(row.reynolds_double, row.beta_double,
                                                  row.diameter_double, r.uncertainty_iso2003);

  // Only a measurement makes a residual: a prediction against another
  // prediction would read as a perfect fit.
  if (!row.has_measured) return r;
  for (int e = 0; e < kHistoricCount; ++e) {
    r.has_residual[e] = r.has_cd[e] && compute_residual(row.measured, r.cd[e], r.residual[e]);
  }
  r.has_residual_iso2003 =
      r.has_cd_iso2003 && residual_iso2003(row.measured_double, r.cd_iso2003, r.residual_iso2003);
  return r;
}

void keep_inside_limits(RowResult& result) {
  for (int e = 0; e < kHistoricCount; ++e) {
    if (inside_limits(result.failed_limits, e)) continue;
    result.has_cd[e] = result.has_residual[e] = false;
  }
  if (!inside_limits(result.failed_limits, kIso2003)) {
    result.has_cd_iso2003 = result.has_residual_iso2003 = false;
  }
}

bool residual_of(const RowResult& result, int equation, double& residual) {
  if (equation == kIso2003) {
    residual = result.residual_iso2003;
    return result.has_residual_iso2003;
  }
  residual = result.residual[equation];
  return result.has_residual[equation];
}
