#include "models/iso2003.h"

#include <cmath>

#include "models/iso_roots.h"

namespace korvin {

namespace {

// Below this pipe diameter (inches) both C and its uncertainty take a term
// for the edge radius of small orifices.
constexpr double kSmallPipe = 2.8;

// 19000^0.8, 10^(6 * 0.7) and 10^(6 * 0.3), to the nearest double.
constexpr double k19000Power0_8 = 2648.5177066967317;
constexpr double k1e6Power0_7 = 15848.931924611135;
constexpr double k1e6Power0_3 = 63.09573444801932;

// x^0.1 for x > 0, kept with x and its logarithm for the historic equations.
double tenth_power(double x, detail::FormedRoot& kept) {
  const double ln = std::log(x);
  const double root = std::exp(0.1 * ln);
  kept = {x, ln, root};
  return root;
}

// The terms that depend on beta and D only, kept for the next call with the
// same beta and D (rows of one meter share them). The cache is per thread,
// so the routine stays safe to call from several.
struct Geometry {
  double beta = -1;  // matches no accepted call
  double diameter = -1;
  Taps taps = Taps::kFlange;
  double beta_tenth = 0;       // beta^0.1
  double beta3_5 = 0;          // beta^3.5
  double c_infinity = 0;       // 0.5961 + 0.0261 beta^2 - 0.216 beta^8
  double upstream_factor = 0;  // (0.043 + 0.080 e^(-10 L1) - 0.123 e^(-7 L1)) beta^4 / (1 - beta^4)
  double downstream = 0;       // -0.031 (M2' - 0.8 M2'^1.1) beta^1.3
  double small_pipe = 0;       // 0.011 (0.75 - beta) (2.8 - D) below 2.8 in
};

thread_local Geometry kept;

// The tappings' distances from the plate in pipe diameters: L1 upstream, L2'
// downstream (from the downstream face).
struct TapDistances {
  double l1, l2;
};

TapDistances tap_distances(Taps taps, double diameter) {
  switch (taps) {
    case Taps::kCorner:
      return {0, 0};
    case Taps::kDD2:
      return {1, 0.47};
    case Taps::kFlange:
      break;
  }
  const double l1 = 1 / diameter;  // one inch, D in inches
  return {l1, l1};
}

void compute_geometry(double beta, double diameter, Taps taps, Geometry& g) {
  const TapDistances taps_at = tap_distances(taps, diameter);
  const double l1 = taps_at.l1;
  const double l2 = taps_at.l2;
  const double m2 = 2 * l2 / (1 - beta);
  const double beta2 = beta * beta;
  const double beta4 = beta2 * beta2;
  const double beta8 = beta4 * beta4;
  // Every fractional power is a whole power of a tenth power (or of e^-L1):
  // fewer exponentials and logarithms than powers, at an error of a few
  // units in the last place.
  detail::IsoRoots& roots = detail::iso_roots();
  const double beta_tenth = tenth_power(beta, roots.beta);
  const double beta_power1_3 = beta * (beta_tenth * beta_tenth * beta_tenth);
  // Corner taps have no downstream distance; log(0) is avoided.
  const double m2_power1_1 = m2 > 0 ? m2 * tenth_power(m2, roots.m2) : 0;
  const double e1 = std::exp(-l1);
  roots.l1 = l1;
  roots.exp_minus_l1 = e1;
  const double e2 = e1 * e1;
  const double e7 = e2 * e2 * e2 * e1;  // e^(-7 L1)
  const double e10 = e7 * e2 * e1;      // e^(-10 L1)
  g.beta = beta;
  g.diameter = diameter;
  g.taps = taps;
  g.beta_tenth = beta_tenth;
  g.beta3_5 = beta2 * beta * std::sqrt(beta);
  g.c_infinity = 0.5961 + 0.0261 * beta2 - 0.216 * beta8;
  g.upstream_factor = (0.043 + 0.080 * e10 - 0.123 * e7) * beta4 / (1 - beta4);
  g.downstream = -0.031 * (m2 - 0.8 * m2_power1_1) * beta_power1_3;
  g.small_pipe = diameter < kSmallPipe ? 0.011 * (0.75 - beta) * (kSmallPipe - diameter) : 0;
}

}  // namespace

bool compute_iso2003(double reynolds, double beta, double diameter, double& cd) {
  return compute_iso2003(reynolds, beta, diameter, Taps::kFlange, cd);
}

bool compute_iso2003(double reynolds, double beta, double diameter, Taps taps, double& cd) {
  if (!(beta > 0 && beta < 1 && diameter > 0 && reynolds > 0)) return false;
  Geometry& g = kept;
  if (g.beta != beta || g.diameter != diameter || g.taps != taps) {
    compute_geometry(beta, diameter, taps, g);
  }

  const double ln_reynolds = std::log(reynolds);
  const double re_tenth = std::exp(-0.1 * ln_reynolds);  // Re^-0.1
  detail::iso_roots().reynolds = {reynolds, ln_reynolds, re_tenth};
  const double ratio = g.beta_tenth * re_tenth;  // (beta / Re)^0.1
  const double ratio2 = ratio * ratio;
  const double ratio4 = ratio2 * ratio2;
  const double a = k19000Power0_8 * (ratio4 * ratio4);  // (19000 beta / Re)^0.8
  const double ratio_power0_7 = k1e6Power0_7 * (ratio4 * ratio2 * ratio);
  const double re_power0_3 = k1e6Power0_3 * (re_tenth * re_tenth * re_tenth);  // (10^6 / Re)^0.3
  const double slope = 0.000521 * ratio_power0_7 + (0.0188 + 0.0063 * a) * g.beta3_5 * re_power0_3;
  const double upstream = g.upstream_factor * (1 - 0.11 * a);
  double c = g.c_infinity + slope + upstream + g.downstream;
  if (diameter < kSmallPipe) c += g.small_pipe;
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

}  // namespace korvin
