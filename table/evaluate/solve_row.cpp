/*
 * Solves a row that lacks its flow, differential pressure or bore by each equation in turn, then
 * compares the answers. solve_request turns the row as read into a request, and solve_row works
 * through it in an order that matters: the solutions and their failed limits come first, since the
 * differences need the base equation's solution and the pressure loss and flow uncertainty need
 * the ISO one. An equation without a solution does not stop the others; the has_ flags and each
 * status tell which results hold.
 */
#include "table/evaluate/solve_row.h"

#include "table/evaluate/flow_uncertainty.h"
#include "table/evaluate/pressure_loss.h"

namespace korvin {

namespace {

// solve_one casts the table's index straight to FlowEquation, so a reordering of either enum would
// solve by the wrong equation.
static_assert(static_cast<int>(FlowEquation::kApi1990) == kApi1990 &&
                  static_cast<int>(FlowEquation::kApi1985) == kApi1985 &&
                  static_cast<int>(FlowEquation::kAsme1984) == kAsme1984 &&
                  static_cast<int>(FlowEquation::kIso2003) == kIso2003,
              "a solver's equation is the table's equation of the same index");

// The beta range matters only to the bore search; the other modes take q.beta as given.
FlowSolution solve_one(const SolveRequest& q, int e, double beta_min, double beta_max) {
  const auto equation = static_cast<FlowEquation>(e);
  switch (q.mode) {
    case SolveMode::kMassFlow:
      return solve_mass_flow(equation, q.meter, q.beta, q.dp);
    case SolveMode::kDifferentialPressure:
      return solve_differential_pressure(equation, q.meter, q.beta, q.qm);
    case SolveMode::kBore:
      break;
  }
  return solve_bore(equation, q.meter, q.qm, q.dp, beta_min, beta_max);
}

// p2/p1 where the differential pressure is dp.
double pressure_ratio(const Meter& m, double dp) {
  if (m.expansion.form == Expansion::Form::kLiquid) return 1;
  const double p1 = upstream_pressure(m.expansion, dp);
  // With 100 kPa given downstream and dp 25 kPa, p1 is 125 kPa and the ratio 0.8; given upstream,
  // it is 0.75.
  return (p1 - dp) / p1;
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
    double beta_min = 0, beta_max = 0;
    // Asked in every mode, as a missing range is also how an equation shows that it does not cover
    // the taps.
    if (!beta_range(e, q.meter.taps, beta_min, beta_max)) {
      // Only the limits of the taps apply.
      row.flange_only[e] = true;
      s.status = SolveStatus::kNoSolution;
      s.error = "the equation is for flange taps only";
      // When dp is the unknown there is none to use here, and 0 makes the pressure ratio 1.
      const double dp = q.mode == SolveMode::kDifferentialPressure ? 0 : q.dp;
      row.failed[e] = limits_of(check_limits({0, q.meter.diameter_in, diameter_mm, 0, q.meter.taps,
                                              pressure_ratio(q.meter, dp)}),
                                e);
      continue;
    }
    s = solve_one(q, e, beta_min, beta_max);
    // Without a solution failed stays 0, which does not mean that the limits hold: read the status
    // first.
    if (solved(s)) {
      row.failed[e] = limits_of(check_limits({s.beta, q.meter.diameter_in, diameter_mm, s.reynolds,
                                              q.meter.taps, pressure_ratio(q.meter, s.dp)}),
                                e);
    }
  }
  const FlowSolution& base = row.by[q.base];
  // If the base has no solution, no equation gets a difference; otherwise the base's own is 0.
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
  // For a liquid made by solve_request p1 and kappa are 0 here, and u.gas is what tells them from
  // real values.
  u.p1 = upstream_pressure(gas, iso.dp);
  u.kappa = gas.kappa;
  u.u_dp = q.u_dp;
  u.u_rho1 = q.u_rho1;
  u.u_bore = q.u_bore;
  u.u_diameter = q.u_diameter;
  row.has_uncertainty_qm = uncertainty_qm_iso2003(u, row.uncertainty_qm);
}

SolveRequest solve_request(const TableRow& row, int base) {
  SolveRequest q;
  q.mode = row.solve_mode;
  q.base = base;
  const RawRow& g = row.given;
  Meter& m = q.meter;
  m.diameter_m = g.diameter;
  m.diameter_in = row.diameter_double;
  m.taps = row.taps;
  m.rho1 = g.rho1;
  m.mu = g.mu;
  // A given kappa is what makes the row a gas; without it the expansion stays liquid and any
  // pressure is ignored.
  if (is_given(g.kappa)) {
    m.expansion.form = row.expansibility == Expansibility::kIso2003 ? Expansion::Form::kIso2003
                                                                    : Expansion::Form::k1991;
    m.expansion.kappa = g.kappa;
    // p1 wins when both pressures are given; p2 serves only in its absence.
    m.expansion.downstream = !is_given(g.p1);
    m.expansion.pressure = is_given(g.p1) ? g.p1 : g.p2;
  }
  const auto given = [](double v) { return is_given(v) ? v : 0; };
  // The quantity to be solved is left at 0, and its mode does not read it.
  q.beta = is_given(g.bore) ? g.bore / g.diameter : 0;
  q.dp = given(g.dp);
  q.qm = given(g.qm);
  q.u_dp = row.u_dp;
  q.u_rho1 = row.u_rho1;
  q.u_bore = row.u_bore;
  q.u_diameter = row.u_diameter;
  return q;  // u_qm: the flow is no measurement here
}

}  // namespace korvin
