#pragma once
// The logarithms and roots the ISO equation forms of a row's beta, R, L1 and
// M2' in double precision, kept per thread, for models/ only. The historic
// equations of the same row, evaluated after it, take the powers of their
// singles (which lie within a few units of 2^-24 of those doubles) from them
// with a correction near 1, instead of a logarithm and an exponential each;
// a single not that near any kept double has its powers formed as before.
// The ISO equation's own results do not depend on what is kept here.

#include <cmath>
#include <limits>

#include "models/root_powers.h"

namespace korvin::detail {

// x, its logarithm and its root e^(c ln x) as the ISO equation forms them:
// ln = log(x), root = exp(c * ln), with c = 0.1 for beta and M2', -0.1 for
// R. An x that is NaN (until formed) matches nothing.
struct FormedRoot {
  double x = std::numeric_limits<double>::quiet_NaN();
  double ln = 0;
  double root = 0;
};

struct IsoRoots {
  FormedRoot beta;      // beta^0.1
  FormedRoot reynolds;  // R^-0.1
  FormedRoot m2;        // M2'^0.1
  double l1 = std::numeric_limits<double>::quiet_NaN();
  double exp_minus_l1 = 0;  // exp(-l1)
};

inline IsoRoots& iso_roots() {
  thread_local IsoRoots kept;
  return kept;
}

// Where x lies within 2^-20 of the kept k.x (a positive finite double), the
// relative distance q = (x - k.x) / k.x, whose numerator is exact (the two
// lie within a factor of 2), and t = q - q^2/2, within |q|^3/3 + 4 u |q|
// (below 2^-61, a 250th of u) of ln(1 + q) = ln x - ln k.x. False otherwise. q is the
// difference times 1 / k.x, a division that waits for nothing of x and that
// a single not near k.x does not make.
inline bool near_kept(double x, const FormedRoot& k, double& t) {
  const double difference = x - k.x;
  if (!(k.x > 0 && k.x <= std::numeric_limits<double>::max() &&
        std::fabs(difference) <= k.x * 0x1p-20)) {
    return false;
  }
  const double q = difference * (1 / k.x);
  t = q - 0.5 * q * q;
  return true;
}

// beta's tenth root from the kept beta^0.1 of a nearby beta: k.root e^(t / 10),
// ln beta = k.ln + t. The kept root is within (4 T + 2) u of k.x^0.1 (T =
// |ln beta| / 10 < 0.691, see root_of: the ISO equation forms it with the
// same operations), the correction (|t / 10| < 2^-23) within 2 u of
// (1 + q)^0.1 beside t's error (below 2^-61), the product another u: within
// (4 T + 5) u, 7.8 u, of the exact root.
inline bool beta_root_from_kept(double beta, Root& r) {
  const FormedRoot& k = iso_roots().beta;
  double t;
  if (!near_kept(beta, k, t)) return false;
  r = {k.ln + t, k.root * exp_near_zero(0.1 * t)};
  return true;
}

// R^(-1/20) from the kept R^-0.1 of a nearby R: sqrt(k.root) e^(-t / 20),
// the square root waiting for nothing of R. The kept root is within
// (8 T + 2) u of k.x^-0.1 (T = |ln R| / 20 < 4.44 for R up to the largest
// single), its square root within (4 T + 1.5) u, the correction within 2 u
// and the product u: within (4 T + 4.5) u, 22.3 u.
inline bool reynolds_root_from_kept(double reynolds, Root& r) {
  const FormedRoot& k = iso_roots().reynolds;
  double t;
  if (!near_kept(reynolds, k, t)) return false;
  r = {k.ln + t, std::sqrt(k.root) * exp_near_zero(-0.05 * t)};
  return true;
}

// e^(-L1 / 2) from the kept e^-l1 of a nearby l1: sqrt(e^-l1) e^((l1 - L1) / 2)
// is e^(-L1 / 2) exactly, the difference exact where L1 lies within half of
// l1 from it (Sterbenz) and kept within 2^-18, the domain of exp_near_zero.
// exp(-l1) is within 2 u (a normal double: a square root of a subnormal
// would lose bits), its square root within 1.5 u, the correction 2 u and the
// product u: within 4.5 u.
inline bool exp_minus_half_from_kept(float l1, double& e) {
  const IsoRoots& k = iso_roots();
  const double difference = k.l1 - l1;
  if (!(k.l1 > 0 && k.exp_minus_l1 >= std::numeric_limits<double>::min() &&
        std::fabs(difference) <= 0x1p-18 && std::fabs(difference) <= 0.5 * k.l1)) {
    return false;
  }
  e = std::sqrt(k.exp_minus_l1) * exp_near_zero(0.5 * difference);
  return true;
}

// M2^y for y = 1.3 + excess (the single 1.3f) from the kept M2'^0.1 of a
// nearby M2': M2 (k.root)^3 e^(0.3 t + excess ln M2), where that exponent
// lies within 2^-18. The kept root is within (4 T + 2) u (T = |ln M2| / 10 <
// 10.4 for a positive single M2), its cube within (12 T + 8) u, the product
// with M2 and the correction add 4 u: within (12 T + 12) u, 137 u.
inline bool m2_power1_3_from_kept(double m2, double excess, double& power) {
  const FormedRoot& k = iso_roots().m2;
  double t;
  if (!near_kept(m2, k, t)) return false;
  const double exponent = 0.3 * t + excess * (k.ln + t);
  if (!(std::fabs(exponent) <= 0x1p-18)) return false;
  power = (m2 * ((k.root * k.root) * k.root)) * exp_near_zero(exponent);
  return true;
}

// beta's tenth root, kept for the next call with the same beta: the
// equations of one row each take powers of it. From the ISO equation's root
// where it has one of a nearby beta, else formed by root_of (within 4.8 u).
// One per thread.
inline const Root& beta_tenth_root(float beta) {
  struct Kept {
    float beta = std::numeric_limits<float>::quiet_NaN();  // matches no beta
    Root root;
  };
  thread_local Kept kept;
  if (!(kept.beta == beta)) {
    kept.beta = beta;
    if (!beta_root_from_kept(beta, kept.root)) kept.root = root_of(beta, 0.1);
  }
  return kept.root;
}

}  // namespace korvin::detail
