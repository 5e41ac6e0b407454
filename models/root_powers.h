#pragma once
// Fractional powers of a row's R and of beta formed from one root of each,
// for models/ only: a logarithm and an exponential per value instead of a
// std::pow per power. Every power here is the double evaluation of a term
// that to_single_term checks with its margin of 2^-40, so it only has to lie
// far within that margin of the exact power; each use states its bound.
//
// The exponents of the equations are singles, not their decimals: 0.8f is
// 0.8 + 2^-24/5. So x^0.8f = x^0.8 * e^(d ln x) with d = 0.8f - 0.8, where
// |d ln x| stays below 2^-18 for the powers formed here: |d| < 2^-23 with
// |ln beta| < 7, |d| < 2^-26 with |ln R| < 89.

#include <cmath>
#include <limits>

#include "models/numeric.h"

namespace korvin::detail {

// The amount by which the single nearest to a decimal exceeds it, as a
// double; long double holds both to 2^-64 relative, so the difference is
// within 2^-30 of its own size, far more than a correction of 2^-18 needs.
constexpr double exponent_excess(float single, long double decimal) {
  return static_cast<double>(ext(single) - decimal);
}

// e^t for |t| <= 2^-18: 1 + t + t^2/2, whose truncation t^3/6 is below
// 2^-56 and whose roundings leave it within 2 u of e^t (u = 2^-53).
inline double exp_near_zero(double t) { return 1 + t * (1 + t * 0.5); }

// The natural logarithm of a positive value and its root x^(1/n) formed
// from it, e^(ln x / n) in double precision. Below, u = 2^-53, the rounding
// of one double operation; glibc's log and exp are within one unit in the
// last place, 2 u. For |ln x| / n <= T the root is within (4 T + 2) u of the
// exact root: the logarithm (2 u), the rounded 1/n (u) and their product
// (u) put 4 T u into the exponent, then exp's own 2 u.
struct Root {
  double ln = 0;
  double root = 0;
};

inline Root root_of(double x, double one_over_n) {
  const double ln = std::log(x);
  return {ln, std::exp(one_over_n * ln)};
}

// x^y for x > 0 as e^(y ln x), with y exact in a double: for |y ln x| <= T
// within (3 T + 2) u of the power (the logarithm's 2 u and the product's u
// of the exponent, then exp's own 2 u). Cheaper than std::pow, which keeps
// the exponent to more than double precision.
inline double power_through_log(double x, double y) { return std::exp(y * std::log(x)); }

// x^K for a small whole K, by squaring and multiplying. With x within e u of
// an exact value, x^K is within (K e + K - 1) u of its exact power: each of
// the K - 1 products adds its rounding to its operands' errors.
template <int K>
[[gnu::always_inline]] inline double whole_power(double x) {
  static_assert(K >= 1);
  if constexpr (K == 1) {
    return x;
  } else if constexpr (K % 2 == 0) {
    const double half = whole_power<K / 2>(x);
    return half * half;
  } else {
    return whole_power<K - 1>(x) * x;
  }
}

// x^(K / n + excess) from x's root: root^K e^(excess ln x). With the root
// within e u and |excess ln x| <= 2^-18, within (K e + K + 2) u: the
// correction adds 2 u, its product u.
template <int K>
[[gnu::always_inline]] inline double power_of_root(const Root& r, double excess) {
  return whole_power<K>(r.root) * exp_near_zero(excess * r.ln);
}

}  // namespace korvin::detail
