#include "models/orifice_flow.h"

#include <cmath>
#include <numbers>

namespace korvin {

namespace {

double fourth_power(double x) {
  const double x2 = x * x;
  return x2 * x2;
}

// sqrt(1 - beta^4) / ((pi/4) d^2): what turns C epsilon sqrt(2 dp rho1) into a
// mass flow and back.
double bore_factor(double beta, double bore_m) {
  return std::sqrt(1 - fourth_power(beta)) / (std::numbers::pi / 4 * bore_m * bore_m);
}

}  // namespace

double expansibility_iso2003(double beta, double dp, double p1, double kappa) {
  const double beta4 = fourth_power(beta);
  // 1 - (p2/p1)^(1/kappa) formed from dp/p1 itself, so the term keeps its
  // digits however small dp is against p1.
  const double pressure_term = -std::expm1(std::log1p(-dp / p1) / kappa);
  return 1 - (0.351 + 0.256 * beta4 + 0.93 * beta4 * beta4) * pressure_term;
}

double expansibility_1991(double beta, double dp, double p1, double kappa) {
  return 1 - (0.41 + 0.35 * fourth_power(beta)) * dp / (kappa * p1);
}

double mass_flow(double c, double beta, double epsilon, double bore_m, double dp, double rho1) {
  return c * epsilon * std::sqrt(2 * dp * rho1) / bore_factor(beta, bore_m);
}

double discharge_coefficient_from_flow(double qm, double beta, double epsilon, double bore_m,
                                       double dp, double rho1) {
  return qm * bore_factor(beta, bore_m) / (epsilon * std::sqrt(2 * dp * rho1));
}

double pipe_reynolds(double qm, double mu, double diameter_m) {
  return 4 * qm / (std::numbers::pi * mu * diameter_m);
}

}  // namespace korvin
