#pragma once
// What the ASME 1984 equation's flange routine (api1985_asme1984.cpp) and its
// form for every tap (asme1984_taps.cpp) share, for models/ only: the
// coefficients and the stored powers of beta. One copy, so that flange taps
// give the routine's Cd to the bit by construction, not by two lists kept
// alike.

#include "models/equation_terms.h"
#include "models/iso_roots.h"
#include "models/numeric.h"
#include "models/root_powers.h"

namespace korvin::detail::asme1984 {

// Each the single nearest to its decimal, except the exact doubles 1000000
// and 0.75 of Z.
inline constexpr float k2_1 = 2.1f;
inline constexpr float k2_5 = 2.5f;
inline constexpr float k0_09 = 0.09f;
inline constexpr float k0_039 = 0.039f;
inline constexpr float k0_0337 = 0.0337f;
inline constexpr float k0_0312 = 0.0312f;
inline constexpr float k0_184 = 0.184f;
inline constexpr float k0_0029 = 0.0029f;
inline constexpr float k0_5959 = 0.5959f;
inline constexpr double k1000000 = 1000000.0;
inline constexpr double k0_75 = 0.75;

// The terms that depend on beta alone, each a stored single.
struct BetaPowers {
  float beta2, beta2_1, beta2_5, beta3, beta4, beta8;
};

// beta^2.1f in double precision as beta^2 b of beta's tenth root b: beta^2
// is exact and b corrected for the single exponent within 10.8 u (u = 2^-53;
// b within 7.8 u, see models/iso_roots.h), so the product is within 12 u: far
// within the margin of 2^-40.
inline double beta_power2_1(float beta) {
  const double beta_d = beta;
  return (beta_d * beta_d) * power_of_root<1>(beta_tenth_root(beta), exponent_excess(k2_1, 2.1L));
}

// The term Z = 0.0029 beta^2.5 (1000000 / R)^0.75 in double precision
// throughout: a few roundings of 2^-53 beside the extended evaluation.
inline double z_in_double(float beta2_5, float reynolds) {
  return (static_cast<double>(k0_0029) * beta2_5) *
         power_double(k1000000 / static_cast<double>(reynolds), k0_75);
}

// Always inlined, as before the kept roots made beta_tenth_root larger: called,
// its result reaches the kept terms through stores that loads overtake.
[[gnu::always_inline]] inline BetaPowers compute_beta_powers(float beta) {
  const float beta2 = to_single(ext(beta) * beta);
  const float beta2_1 =
      to_single_term(beta_power2_1(beta), [&](auto f) { return f.power(beta, k2_1); });
  const float beta2_5 =
      to_single_term(power_double(beta, k2_5), [&](auto f) { return f.power(beta, k2_5); });
  const float beta3 = to_single(ext(beta) * beta2);
  const float beta4 = to_single(ext(beta2) * beta2);
  const float beta8 = to_single(ext(beta4) * beta4);
  return {beta2, beta2_1, beta2_5, beta3, beta4, beta8};
}

}  // namespace korvin::detail::asme1984
