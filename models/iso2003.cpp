#include "models/iso2003.h"

#include <cmath>

namespace {

// Below this pipe diameter (inches) both C and its uncertainty take a term
// for the edge radius of small orifices.
constexpr double kSmallPipe = 2.8;

constexpr double kLn1e6 = 13.815510557964274;   // ln 10^6
constexpr double kLn19000 = 9.852194258148577;  // ln 19000

}  // namespace

bool compute_iso2003(double reynolds, double beta, double diameter, double& cd) {
  if (!(beta > 0 && beta < 1 && diameter > 0 && reynolds > 0)) return false;
  // Flange taps: both tappings one inch from the plate.
  const double l1 = 1 / diameter;
  const double l2 = l1;
  const double m2 = 2 * l2 / (1 - beta);
  const double beta2 = beta * beta;
  const double beta4 = beta2 * beta2;
  const double beta8 = beta4 * beta4;
  const double beta3_5 = beta2 * beta * std::sqrt(beta);

  // The three powers of Re share the logarithms of beta and of beta / Re:
  // two logarithms and three exponentials cost less than three powers, and
  // their error stays within a few units in the last place.
  const double ln_beta = std::log(beta);
  const double ln_beta_per_re = std::log(beta / reynolds);
  const double a = std::exp(0.8 * (kLn19000 + ln_beta_per_re));  // (19000 beta / Re)^0.8
  const double slope =
      0.000521 * std::exp(0.7 * (kLn1e6 + ln_beta_per_re)) +  // (10^6 beta / Re)^0.7
      (0.0188 + 0.0063 * a) * beta3_5 *
          std::exp(0.3 * (kLn1e6 + ln_beta_per_re - ln_beta));  // (10^6 / Re)^0.3

  const double c_infinity = 0.5961 + 0.0261 * beta2 - 0.216 * beta8;
  const double upstream = (0.043 + 0.080 * std::exp(-10 * l1) - 0.123 * std::exp(-7 * l1)) *
                          (1 - 0.11 * a) * beta4 / (1 - beta4);
  const double downstream =
      -0.031 * (m2 - 0.8 * std::pow(m2, 1.1)) * std::exp(1.3 * ln_beta);  // beta^1.3
  double c = c_infinity + slope + upstream + downstream;
  if (diameter < kSmallPipe) c += 0.011 * (0.75 - beta) * (kSmallPipe - diameter);
  if (!std::isfinite(c)) return false;
  cd = c;
  return true;
}

bool uncertainty_iso2003(double reynolds, double beta, double diameter, double& percent) {
  double u;
  if (beta >= 0.1 && beta < 0.2) {
    u = 0.7 - beta;
  } else if (beta >= 0.2 && beta <= 0.6) {
    u = 0.5;
  } else if (beta > 0.6 && beta <= 0.75) {
    u = 1.667 * beta - 0.5;
  } else {
    return false;
  }
  if (diameter < kSmallPipe) u += 0.9 * (0.75 - beta) * (kSmallPipe - diameter);
  if (beta > 0.5 && reynolds < 10000) u += 0.5;
  percent = u;
  return true;
}
