#include "table/evaluate/solve_row.h"

#include "table/evaluate/flow_uncertainty.h"
#include "table/evaluate/pressure_loss.h"

namespace korvin {

namespace {

static_assert(static_cast<int>(FlowEquation::kApi1990) == kApi1990 &&
                  static_cast<int>(FlowEquation::kApi1985) == kApi1985 &&
                  static_cast<int>(FlowEquation::kAsme1984) == kAsme1984 &&
                  static_cast<int>(FlowEquation::kIso2003) == kIso2003,
              "a solver's equation is the table's equation of the same index");

FlowSolution solve_one(const SolveRequest& q, int e) {
  const auto equation = static_cast<FlowEquation>(e);
  switch (q.mode) {
    case SolveMode::kMassFlow:
      return solve_mass_flow(equation, q.meter, q.beta, q.dp);
    case SolveMode::kDifferentialPressure:
      return solve_differential_pressure(equation, q.meter, q.beta, q.qm);
    case SolveMode::kBore:
      break;
  }
  double min = 0, max = 0;
  beta_range(e, min, max);
  return solve_bore(equation, q.meter, q.qm, q.dp, min, max);
}

bool solved(const FlowSolution& s) { return s.status == SolveStatus::kOk; }

}  // namespace

double solved_value(SolveMode mode, const FlowSolution& s) {
  switch (mode) {
    case SolveMode::kMassFlow:
      return s.qm;
    case SolveMode::kDifferentialPressure:
      return s.dp;
    case SolveMode::kBore:
      break;
  }
  return s.bore_m;
}

void solve_row(const SolveRequest& q, SolvedRow& row) {
  row = SolvedRow{};
  const double diameter_mm = q.meter.diameter_m * 1000;
  for (int e = 0; e < kAllEquations; ++e) {
    FlowSolution& s = row.by[e];
    s = solve_one(q, e);
    if (solved(s)) {
      row.failed[e] = check_limits({s.beta, q.meter.diameter_in, diameter_mm, s.reynolds});
    }
  }
  const FlowSolution& base = row.by[q.base];
  if (solved(base)) {
    const double base_value = solved_value(q.mode, base);
    for (int e = 0; e < kAllEquations; ++e) {
      if (!solved(row.by[e])) continue;
      row.difference[e] = (solved_value(q.mode, row.by[e]) - base_value) / base_value * 100;
      row.has_difference[e] = true;
    }
  }
  const FlowSolution& iso = row.by[kIso2003];
  if (!solved(iso)) return;
  row.pressure_loss = pressure_loss(iso.beta, iso.cd, iso.dp);
  row.has_pressure_loss = true;
  const Expansion& gas = q.meter.expansion;
  FlowUncertaintyInputs u;
  u.reynolds = iso.reynolds;
  u.beta = iso.beta;
  u.diameter_in = q.meter.diameter_in;
  u.gas = gas.form != Expansion::Form::kLiquid;
  u.dp = iso.dp;
  u.p1 = upstream_pressure(gas, iso.dp);
  u.kappa = gas.kappa;
  u.u_dp = q.u_dp;
  u.u_rho1 = q.u_rho1;
  u.u_bore = q.u_bore;
  u.u_diameter = q.u_diameter;
  row.has_uncertainty_qm = uncertainty_qm_iso2003(u, row.uncertainty_qm);
}

}  // namespace korvin
