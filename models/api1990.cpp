#include "models/api1990.h"

#include <cmath>

#include "models/api1990_powers.h"
#include "models/equation_terms.h"
#include "models/iso_roots.h"
#include "models/power_rules.h"

namespace korvin {

namespace {

using detail::all_finite;
using detail::check_inputs;
using detail::KeptCache;
using detail::low_reynolds;
using detail::to_single_term;
using detail::whole_power;
using detail::zero_if_negative;
using namespace detail::api1990;

// The coefficients of the equation, each the single nearest to its decimal.
constexpr float k0_5961 = 0.5961f;
constexpr float kMinus8_5 = -8.5f;
constexpr float k0_000511 = 0.000511f;
constexpr float k0_0433 = 0.0433f;
constexpr float k0_0291 = 0.0291f;
constexpr float kMinus6 = -6.0f;
constexpr float k1000000 = 1000000.0f;
constexpr float k0_0712 = 0.0712f;
constexpr float kMinus0_229 = -0.229f;
constexpr float k1_3 = 1.3f;
constexpr float k0_021 = 0.021f;
constexpr float kMinus0_1145 = -0.1145f;
constexpr float k0_003 = 0.003f;
constexpr float k0_0049 = 0.0049f;
constexpr float kMinus0_23 = -0.23f;
constexpr float k2_8 = 2.8f;
constexpr float k19000 = 19000.0f;
constexpr float kMinus0_0116 = -0.0116f;
constexpr float kMinus0_52 = -0.52f;
constexpr float k2 = 2.0f;
constexpr float kMinus0_14 = -0.14f;

// The terms that depend on beta and D only.
struct KeptTerms {
  float L1, L2, X1, X2, U, M1, beta2, beta4, beta8, beta1_1, J, G, M2, W;
};

struct Kept {
  KeptTerms terms;
  BetaPowers powers;
};

// One per thread, so that rows may be evaluated on several at once.
thread_local KeptCache<Kept> cache;

// Flange taps; tap codes 2 and 3 pass the checks and are evaluated the same way.
KeptTerms compute_kept_terms(float beta, float diameter, const BetaPowers& powers) {
  const float L1 = to_single(1.0L / diameter);
  const float L2 = L1;
  // e^(-8.5 L1) and e^(-6 L1) as e^17 and e^12 of one e = e^(-L1 / 2): e is
  // within 4.5 u from the ISO equation's e^-L1 (see models/iso_roots.h), 2 u
  // formed here (-L1 / 2 is exact), so e^17 is within 93 u and e^12 within
  // 65 u. The powers of e between e and e^17 lie between them, so none leaves
  // the double range unless the term itself does; where it does, the term
  // rounds to 0 or to an infinity either way (an infinity is settled by the
  // extended evaluation).
  double e;
  if (!detail::exp_minus_half_from_kept(L1, e)) e = std::exp(-0.5 * static_cast<double>(L1));
  const float X1 =
      to_single_term(whole_power<17>(e), [&](auto f) { return f.exp(ext(kMinus8_5) * L1); });
  const float X2 =
      to_single_term(whole_power<12>(e), [&](auto f) { return f.exp(ext(kMinus6) * L1); });
  const float U = to_single(((ext(k0_0712) * X1) + k0_0433) + (ext(kMinus0_1145) * X2));
  const float M1 = zero_if_negative(to_single(ext(k2_8) - diameter));
  const float beta2 = to_single(ext(beta) * beta);
  const float beta4 = to_single(ext(beta2) * beta2);
  const float beta8 = to_single(ext(beta4) * beta4);
  const float beta1_1 =
      to_single_term(powers.power1_1, [&](auto f) { return f.power(beta, k1_1); });
  const float J = to_single(ext(beta4) / (1.0L - beta4));
  const float G = to_single(((ext(k0_0291) * beta2) + k0_5961) + (ext(kMinus0_229) * beta8));
  const float M2 = to_single((ext(k2) / (1.0L - beta)) * L2);
  // M2 is a positive single or an infinity (or not positive with tap code 3,
  // which the rules of power() settle), so |1.3 ln M2| < 135 and the power is
  // within 407 u (u = 2^-53), or 137 u from the ISO equation's root (see
  // models/iso_roots.h); W within 408 u: far within the margin of 2^-40.
  double m2_power1_3;
  if (!detail::m2_power1_3_from_kept(M2, detail::exponent_excess(k1_3, 1.3L), m2_power1_3)) {
    m2_power1_3 = detail::power_by_base_rules(static_cast<double>(M2), static_cast<double>(k1_3),
                                              detail::power_through_log);
  }
  const float W = to_single_term(m2_power1_3 * static_cast<double>(kMinus0_52),
                                 [&](auto f) { return f.power(M2, k1_3) * kMinus0_52; });
  return {L1, L2, X1, X2, U, M1, beta2, beta4, beta8, beta1_1, J, G, M2, W};
}

// A, C and R1 from the kept powers of beta and the row's powers of R, see
// models/api1990_powers.h for their error bounds.
float compute_cd(const Kept& kept, float beta, float reynolds) {
  const KeptTerms& k = kept.terms;
  const BetaPowers& b = kept.powers;
  const ReynoldsPowers r = reynolds_powers(reynolds);
  const float A = to_single_term(
      power_a(b, r), [&](auto f) { return f.power((ext(beta) / reynolds) * k19000, k0_8); });
  const float C =
      to_single_term(power_c(r), [&](auto f) { return f.power(ext(k1000000) / reynolds, k0_35); });
  const float R1 = to_single_term(power_r1(b, r) * static_cast<double>(k0_000511), [&](auto f) {
    return f.power((ext(beta) / reynolds) * k1000000, k0_7) * k0_000511;
  });
  const float R2 = to_single(((ext(k0_0049) * A) + k0_021) * k.beta4 * C);
  const float Dn =
      to_single((((ext(k.M2) + k.W) * ((ext(kMinus0_14) * A) + 1.0L)) * kMinus0_0116) * k.beta1_1);
  const float Up = to_single((((ext(kMinus0_23) * A) + 1.0L) * k.U) * k.J);
  // One extended sum: only the Cd is rounded.
  return to_single((((((((1.0L - beta) * k0_003) * k.M1) + k.G) + Up) + Dn) + R1) + R2);
}

}  // namespace

void compute_api1990(std::int16_t tap_code, float reynolds, float beta, float diameter, float& cd,
                     std::int16_t& status) {
  cd = 0;
  status = STATUS_OK;
  if (low_reynolds(reynolds)) {
    status = STATUS_LOW_REYNOLDS;
    return;
  }
  const bool cached = cache.matches(tap_code, beta, diameter);
  if (!cached) {
    status = check_inputs(tap_code >= 1 && tap_code <= 3, tap_code, beta, diameter);
    if (status > 100) return;
    // Tap code 3 skips the diameter check, so a zero or negative D can get
    // here and leave the number range; that is refused like any other input,
    // and the cache is kept.
    const BetaPowers powers = beta_powers(beta);
    const KeptTerms kept = compute_kept_terms(beta, diameter, powers);
    if (!all_finite(kept)) {
      status = STATUS_OVERFLOW;
      return;
    }
    cache = {true, tap_code, beta, diameter, {kept, powers}};
  }
  const float result = compute_cd(cache.kept, beta, reynolds);
  if (!std::isfinite(result)) {
    status = STATUS_OVERFLOW;
    return;
  }
  cd = result;
}

}  // namespace korvin
