#include "table/evaluate/flow_uncertainty.h"

#include <cmath>

#include "models/iso2003.h"

namespace korvin {

namespace {

// The sum of the squares of every term but that of C (or of the flow).
double squares_but_c(const FlowUncertaintyInputs& in) {
  const double u_eps = in.gas ? 3.5 * in.dp / (in.kappa * in.p1) : 0;
  const double beta2 = in.beta * in.beta;
  const double beta4 = beta2 * beta2;
  const double pipe = 2 * beta4 / (1 - beta4) * in.u_diameter;
  const double bore = 2 / (1 - beta4) * in.u_bore;
  return u_eps * u_eps + pipe * pipe + bore * bore +
         (in.u_dp * in.u_dp + in.u_rho1 * in.u_rho1) / 4;
}

}  // namespace

bool uncertainty_qm_iso2003(const FlowUncertaintyInputs& in, double& percent) {
  double u_c;
  if (!uncertainty_iso2003(in.reynolds, in.beta, in.diameter_in, u_c)) return false;
  percent = std::sqrt(u_c * u_c + squares_but_c(in));
  return true;
}

double uncertainty_measured_cd(const FlowUncertaintyInputs& in) {
  return std::sqrt(in.u_qm * in.u_qm + squares_but_c(in));
}

}  // namespace korvin
