#pragma once
// The evaluation of one row: the ISO 2003 equation and then both historic
// routines (tap code 1), which take the roots the ISO equation formed of the
// row (models/iso_roots.h), the row checked against every equation's limits,
// the ISO uncertainty inside its limits, and the residuals against the
// measured Cd.
// Every equation's figures have one shape; those of the historic equations
// are singles held exactly in doubles.
//   0.6, 0.5 in, Re 1e4, M 0.64 -> API 1990 Cd 0.63853824f, residual 0.22839755f,
//   limits failed D<2in;d<0.45in; ...

#include <cstdint>
#include <optional>
#include <string>

#include "table/evaluate/equations.h"
#include "table/evaluate/limits.h"
#include "table/evaluate/solve_row.h"
#include "table/read/read_row.h"

namespace korvin {

struct EquationResult {
  double cd = 0;
  double residual = 0;  // percent: ((M - Cd) * 100) / M
  bool has_cd = false;  // the routine gave a Cd (status 100 at most)
  bool has_residual = false;
};

struct RowResult {
  EquationResult equation[kAllEquations];
  std::int16_t status_api1990 = 0;
  std::int16_t status_api1985_asme1984 = 0;
  double uncertainty_iso2003 = 0;  // percent
  bool has_uncertainty_iso2003 = false;
  // Of the measured C of a raw row, from the uncertainties its columns give.
  double uncertainty_measured = 0;  // percent
  bool has_uncertainty_measured = false;
  FailedLimits failed_limits = 0;
  // A solved row (TableRow::solved): every equation's solution, its Cd and
  // limits there in the fields above, the ISO uncertainty at the ISO
  // solution; error names the first equation without one, and the row is
  // then refused.
  std::optional<SolvedRow> solved;
  std::string error;
};

// A row without a measured Cd has no residuals: a prediction against another
// prediction would read as a perfect fit.
// A solved row's differences are from the base equation.
RowResult evaluate_row(const TableRow& row, int base = kIso2003);

// Drops each Cd, and its residual (or its solution), of an equation whose
// limits the row fails.
void keep_inside_limits(RowResult& result);

// The residual of an equation, if the row has one.
bool residual_of(const RowResult& result, int equation, double& residual);

}  // namespace korvin
