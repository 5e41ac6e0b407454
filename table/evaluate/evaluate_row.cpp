/*
 * Turns one table row into a Cd per equation, the failed limits, uncertainties and residuals.
 * Solved rows branch off at once and take their Cds from solve_row; the others run the ISO
 * equation, then the historic ones, then the limits and whatever rests on the Cds. Failing a limit
 * is only recorded here and leaves the Cd standing. keep_inside_limits is a separate step on the
 * finished result that withdraws such figures.
 */
#include "table/evaluate/evaluate_row.h"

#include <cmath>
#include <utility>

#include "models/api1985_asme1984.h"
#include "models/api1990.h"
#include "models/asme1984_taps.h"
#include "models/iso2003.h"
#include "models/numeric.h"
#include "table/evaluate/flow_uncertainty.h"

namespace korvin {
namespace {

constexpr std::int16_t kFlangeTaps = 1;

// cd is stored even when it is not present, so readers must test has_cd first.
void set_single_cd(EquationResult& r, bool present, float cd) {
  r.has_cd = present;
  r.cd = cd;
}

// ((M - C) * 100) / M in the precision of the equation, or false where it is
// not a finite number.
template <Precision precision>
bool residual_in(const TableRow& row, double cd, double& residual) {
  // The cast gives back the very float that set_single_cd widened, so nothing is lost by the trip
  // through double.
  if constexpr (precision == Precision::kSingle) {
    float r = 0;
    if (!compute_residual(row.measured, static_cast<float>(cd), r)) return false;
    residual = r;
    return true;
  }
  // A zero M would divide by zero; the finite test below catches overflow and NaN. With M 0.5 and
  // C 0.6 the residual is -20 percent.
  if (row.measured_double == 0) return false;
  const double r = ((row.measured_double - cd) * 100) / row.measured_double;
  if (!std::isfinite(r)) return false;
  residual = r;
  return true;
}

// Each equation's residual in its own precision, laid out for each.
template <std::size_t... E>
void form_residuals(const TableRow& row, RowResult& r, std::index_sequence<E...>) {
  ((r.equation[E].has_residual =
        r.equation[E].has_cd &&
        residual_in<kEquations[E].precision>(row, r.equation[E].cd, r.equation[E].residual)),
   ...);
}

// The solved quantity as the messages name it.
const char* solved_name(SolveMode mode) {
  switch (mode) {
    case SolveMode::kMassFlow:
      return "qm";
    case SolveMode::kDifferentialPressure:
      return "dp";
    case SolveMode::kBore:
      // Leaving the switch here lets the final return serve kBore and also give a result on every
      // path.
      break;
  }
  return "bore";
}

RowResult evaluate_solved_row(const TableRow& row, int base) {
  RowResult r;
  // s refers to the object inside r, so solve_row fills the result in place.
  SolvedRow& s = r.solved.emplace();
  solve_row(solve_request(row, base), s);
  for (int e = 0; e < kAllEquations; ++e) {
    const FlowSolution& by = s.by[e];
    const bool ok = by.status == SolveStatus::kOk;
    r.equation[e].cd = by.cd;
    r.equation[e].has_cd = ok;
    // One set holds the bits of all equations; inside_limits later picks out those of one by its
    // mask.
    r.failed_limits |= s.failed[e];
    // Only the first failure in table order is kept, and an equation marked flange_only does not
    // count as one. The text reads like "iso2003: bore: " followed by the solver's own error.
    if (!ok && !s.flange_only[e] && r.error.empty()) {
      r.error =
          std::string(kEquations[e].id) + ": " + solved_name(row.solve_mode) + ": " + by.error;
    }
  }
  if (row.taps != Taps::kFlange) r.status_api1990 = STATUS_BAD_TAP;
  const FlowSolution& iso = s.by[kIso2003];
  // Reynolds number and beta come from the ISO solution, not from the row, since the solved
  // quantity may change them. The diameter is the row's.
  r.has_uncertainty_iso2003 =
      r.equation[kIso2003].has_cd && inside_limits(r.failed_limits, kIso2003) &&
      uncertainty_iso2003(iso.reynolds, iso.beta, row.diameter_double, r.uncertainty_iso2003);
  return r;
}

}  // namespace

RowResult evaluate_row(const TableRow& row, int base) {
  if (row.solved) return evaluate_solved_row(row, base);
  RowResult r;
  // The ISO equation first: the historic ones take the roots of beta, R and
  // the tap distances it forms (see models/iso_roots.h).
  EquationResult& iso = r.equation[kIso2003];
  iso.has_cd =
      compute_iso2003(row.reynolds_double, row.beta_double, row.diameter_double, row.taps, iso.cd);
  float cd1990 = 0, cd1985 = 0, cd1984 = 0;
  if (row.taps == Taps::kFlange) {
    // One call gives two Cds with one shared status, so with flange taps API 1985 and ASME 1984
    // are present or absent together.
    compute_api1985_asme1984(kFlangeTaps, row.reynolds, row.beta, row.diameter, cd1985, cd1984,
                             r.status_api1985_asme1984);
    compute_api1990(kFlangeTaps, row.reynolds, row.beta, row.diameter, cd1990, r.status_api1990);
    set_single_cd(r.equation[kApi1990], r.status_api1990 <= 100, cd1990);
    set_single_cd(r.equation[kApi1985], r.status_api1985_asme1984 <= 100, cd1985);
  } else {
    // The API equations know flange taps only; their limits column says so.
    r.status_api1990 = STATUS_BAD_TAP;
    // Here the shared status speaks for ASME 1984 alone. Both API results keep their defaults,
    // without a Cd.
    compute_asme1984(row.taps, row.reynolds, row.beta, row.diameter, cd1984,
                     r.status_api1985_asme1984);
  }
  set_single_cd(r.equation[kAsme1984], r.status_api1985_asme1984 <= 100, cd1984);

  // A row without a pressure ratio is checked with 1, which passes every p2/p1 >= 0.75 limit, so
  // only a given ratio can fail them.
  r.failed_limits =
      check_limits({row.beta_double, row.diameter_double, row.diameter_mm, row.reynolds_double,
                    row.taps, is_given(row.pressure_ratio) ? row.pressure_ratio : 1});
  r.has_uncertainty_iso2003 = inside_limits(r.failed_limits, kIso2003) &&
                              uncertainty_iso2003(row.reynolds_double, row.beta_double,
                                                  row.diameter_double, r.uncertainty_iso2003);

  // This must follow the Cds, because an equation without one gets no residual.
  if (row.has_measured) form_residuals(row, r, std::make_index_sequence<kAllEquations>{});
  if (row.raw) {
    const RawRow& g = row.given;
    // Reynolds number and diameter stay 0: uncertainty_measured_cd reads neither, as u_qm stands
    // in for the equation's own uncertainty.
    FlowUncertaintyInputs u;
    u.beta = row.beta_double;
    // A given kappa marks the fluid as a gas; otherwise the expansibility term is 0 and dp, p1 and
    // kappa are not used.
    u.gas = is_given(g.kappa);
    u.dp = g.dp;
    // Without p1 it is formed from p2: 90000 and a dp of 10000 give 100000.
    u.p1 = is_given(g.p1) ? g.p1 : g.p2 + g.dp;
    u.kappa = g.kappa;
    u.u_dp = row.u_dp;
    u.u_rho1 = row.u_rho1;
    u.u_bore = row.u_bore;
    u.u_diameter = row.u_diameter;
    u.u_qm = row.u_qm;
    r.uncertainty_measured = uncertainty_measured_cd(u);
    // A beta of 1, for one, divides by zero in the budget, and the figure is then marked as
    // absent.
    r.has_uncertainty_measured = std::isfinite(r.uncertainty_measured);
  }
  return r;
}

// Only flags and statuses change: the numbers and failed_limits stay, so the failures can still be
// reported. has_uncertainty_iso2003 needs no clearing, since evaluate_row sets it only inside the
// ISO limits.
void keep_inside_limits(RowResult& result) {
  for (int e = 0; e < kAllEquations; ++e) {
    if (inside_limits(result.failed_limits, e)) continue;
    result.equation[e].has_cd = result.equation[e].has_residual = false;
    if (result.solved) {
      result.solved->by[e].status = SolveStatus::kNoSolution;
      result.solved->has_difference[e] = false;
      // The pressure loss and the uncertainty of qm are dropped with the ISO solution alone,
      // whatever the other equations fail.
      if (e == kIso2003)
        result.solved->has_pressure_loss = result.solved->has_uncertainty_qm = false;
    }
  }
}

// residual is overwritten even when the result is false, so the caller must not rely on its old
// value.
bool residual_of(const RowResult& result, int equation, double& residual) {
  residual = result.equation[equation].residual;
  return result.equation[equation].has_residual;
}

}  // namespace korvin
