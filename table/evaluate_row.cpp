// The evaluation of one row: both equation routines and the residuals.

#include "models/api1985_asme1984.h"
#include "models/api1990.h"
#include "models/numeric.h"
#include "table/table.h"

namespace {

constexpr std::int16_t kFlangeTaps = 1;

}  // namespace

RowResult evaluate_row(const TableRow& row) {
  RowResult r;
  compute_api1985_asme1984(kFlangeTaps, row.reynolds, row.beta, row.diameter, r.cd[kApi1985],
                           r.cd[kAsme1984], r.status_api1985_asme1984);
  compute_api1990(kFlangeTaps, row.reynolds, row.beta, row.diameter, r.cd[kApi1990],
                  r.status_api1990);
  r.has_cd[kApi1990] = r.status_api1990 <= 100;
  r.has_cd[kApi1985] = r.has_cd[kAsme1984] = r.status_api1985_asme1984 <= 100;
  // Without a measured Cd the residuals are against the API 1990 prediction,
  // as on the interactive screen; there is none when that was rejected.
  const bool has_reference = row.has_measured || r.has_cd[kApi1990];
  const float measured = row.has_measured ? row.measured : r.cd[kApi1990];
  for (int e = 0; e < kEquationCount; ++e) {
    r.has_residual[e] =
        has_reference && r.has_cd[e] && compute_residual(measured, r.cd[e], r.residual[e]);
  }
  return r;
}
