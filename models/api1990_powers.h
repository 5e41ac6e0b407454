#pragma once
// The fractional powers of the API 1990 equation in double precision, formed
// from one tenth root of beta (kept with beta's terms) and one twentieth root
// of R per row, both from the ISO equation's roots where it has formed them, for
// models/ only. Each is the double evaluation of a term that to_single_term
// checks with its margin of 2^-40; the bounds below (in u = 2^-53 relative,
// from models/root_powers.h and models/iso_roots.h) keep them far within it.

#include "models/iso_roots.h"
#include "models/root_powers.h"

namespace korvin::detail::api1990 {

// The exponents, each the single nearest to its decimal.
inline constexpr float k0_8 = 0.8f;
inline constexpr float k0_7 = 0.7f;
inline constexpr float k0_35 = 0.35f;
inline constexpr float k1_1 = 1.1f;

// 19000^0.8f, 1000000^0.7f and 1000000^0.35f, each the double nearest to
// the power with the single exponent (within 1/2 u).
inline constexpr double k19000Power0_8 = 2648.518017758024;
inline constexpr double k1e6Power0_7 = 15848.929314391795;
inline constexpr double k1e6Power0_35 = 125.89253081256169;

// beta^0.8f, beta^0.7f and beta^1.1f. beta's tenth root b is within 7.8 u
// (from the ISO equation's root, see models/iso_roots.h; 4.8 u formed here);
// b^8 corrected for its single exponent is within 73 u of beta^0.8f, b^7
// within 64 u of beta^0.7f, beta b within 12 u of beta^1.1f.
struct BetaPowers {
  double power0_8, power0_7, power1_1;
};

inline BetaPowers beta_powers(float beta) {
  const Root& b = beta_tenth_root(beta);
  return {power_of_root<8>(b, exponent_excess(k0_8, 0.8L)),
          power_of_root<7>(b, exponent_excess(k0_7, 0.7L)),
          static_cast<double>(beta) * power_of_root<1>(b, exponent_excess(k1_1, 1.1L))};
}

// R^-0.8f, R^-0.7f and R^-0.35f. For R from 1 up to the largest single,
// |ln R| / 20 < 4.44, so the root r = R^(-1/20) is within 22.3 u (from the
// ISO equation's R^-0.1 of the row, see models/iso_roots.h; 19.8 u formed
// here); r^16, r^14 and r^7 corrected for their single exponents are within
// 375 u, 329 u and 166 u of the powers (335 u, 294 u and 148 u formed here).
// An infinite R gives NaN, which the term's check sends to the extended
// evaluation.
struct ReynoldsPowers {
  double minus0_8, minus0_7, minus0_35;
};

inline ReynoldsPowers reynolds_powers(float reynolds) {
  Root r;
  if (!reynolds_root_from_kept(reynolds, r)) r = root_of(reynolds, -0.05);
  return {power_of_root<16>(r, -exponent_excess(k0_8, 0.8L)),
          power_of_root<14>(r, -exponent_excess(k0_7, 0.7L)),
          power_of_root<7>(r, -exponent_excess(k0_35, 0.35L))};
}

// The powers of the terms A, C and R1: (19000 beta / R)^0.8f,
// (1000000 / R)^0.35f and (1000000 beta / R)^0.7f. Each multiplied by a
// constant (u / 2) and rounded (u) at most twice: within 451 u, 168 u and
// 397 u of the exact values, below 2^-44.1: far within the margin of 2^-40,
// beside the extended evaluation's few units of 2^-64.
inline double power_a(const BetaPowers& b, const ReynoldsPowers& r) {
  return (k19000Power0_8 * b.power0_8) * r.minus0_8;
}
inline double power_c(const ReynoldsPowers& r) { return k1e6Power0_35 * r.minus0_35; }
inline double power_r1(const BetaPowers& b, const ReynoldsPowers& r) {
  return (k1e6Power0_7 * b.power0_7) * r.minus0_7;
}

}  // namespace korvin::detail::api1990
