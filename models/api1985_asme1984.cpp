#include "models/api1985_asme1984.h"

#include <cmath>

#include "models/asme1984_terms.h"
#include "models/equation_terms.h"

namespace korvin {

namespace {

using detail::all_finite;
using detail::check_inputs;
using detail::KeptCache;
using detail::low_reynolds;
using detail::power_double;
using detail::to_single_term;
using detail::zero_if_negative;
using namespace detail::asme1984;

// The coefficients of API 1985 and of the flange routine's own terms (the
// ASME 1984 ones are in asme1984_terms.h), each the single nearest to its
// decimal; the three in Ko and Z that the equation takes in double precision
// are exact either way.
constexpr float k0_5 = 0.5f;
constexpr float k530 = 530.0f;
constexpr float k5000 = 5000.0f;
constexpr float k9000 = 9000.0f;
constexpr float k4200 = 4200.0f;
constexpr float k830 = 830.0f;
constexpr float k0_07 = 0.07f;
constexpr float kMinus0_7 = -0.7f;
constexpr float k0_076 = 0.076f;
constexpr float k0_364 = 0.364f;
constexpr float k1_6 = 1.6f;
constexpr float k5 = 5.0f;
constexpr float k0_4 = 0.4f;
constexpr float k0_034 = 0.034f;
constexpr float k0_009 = 0.009f;
constexpr float k1_5 = 1.5f;
constexpr float k65 = 65.0f;
constexpr float k3 = 3.0f;
constexpr float k0_007 = 0.007f;
constexpr float k0_5993 = 0.5993f;
constexpr float k15 = 15.0f;
constexpr double k1 = 1.0;

// The terms that depend on beta and D only.
struct KeptTerms {
  float d;
  BetaPowers p;
  float sqrtD, B1, P1, P2, P3, E, T1, T2, T3, K1, K2, K3, K4, Ke, Ko, Cd0, L1, L2, F1, F2, S;
};

// One per thread, so that rows may be evaluated on several at once.
thread_local KeptCache<KeptTerms> cache;

// Flange taps; tap code 4 passes the checks and is evaluated the same way.
KeptTerms compute_kept_terms(float beta, float D, const BetaPowers& p) {
  const float d = to_single(ext(beta) * D);
  const float sqrtD =
      to_single_term(power_double(D, k0_5), [&](auto f) { return f.power(D, k0_5); });
  const float B1 = to_single(ext(k530) / sqrtD);
  const float P1 = to_single(ext(beta) * k5000);
  const float P2 = to_single(ext(k9000) * p.beta2);
  const float P3 = to_single(ext(k4200) * p.beta3);
  const float E = to_single((((ext(k830) - P1) + (ext(P2) - P3)) + B1) * d);
  const float T1 = zero_if_negative(to_single(((ext(k0_5) / D) + k0_07) - beta));
  const float T2 = zero_if_negative(to_single(ext(k0_5) - beta));
  const float T3 = zero_if_negative(to_single(ext(beta) + kMinus0_7));
  const float K1 = to_single(((ext(k0_076) / sqrtD) + k0_364) * p.beta4);
  const float K2 = to_single_term(
      (power_double(static_cast<double>(ext(k1_6) - (1.0L / D)), k5) * power_double(T1, k2_5)) *
          static_cast<double>(k0_4),
      [&](auto f) { return (f.power(ext(k1_6) - (1.0L / D), k5) * f.power(T1, k2_5)) * k0_4; });
  const float K3 =
      to_single_term([&](auto f) { return ((ext(k0_034) / D) + k0_009) * f.power(T2, k1_5); });
  const float K4 =
      to_single_term([&](auto f) { return ((ext(k65) / (ext(D) * D)) + k3) * f.power(T3, k2_5); });
  const float Ke = to_single(((((ext(k0_007) / D) + k0_5993) + K1) + (ext(K2) - K3)) + K4);
  const float Ko = to_single(ext(Ke) / (((ext(k15) * E) / (ext(d) * k1000000)) + k1));
  const float Cd0 = to_single_term(power_double(static_cast<double>(k1 - ext(p.beta4)), k0_5) * Ko,
                                   [&](auto f) { return f.power(k1 - ext(p.beta4), k0_5) * Ko; });
  const float L1 = to_single(1.0L / D);
  const float L2 = to_single(1.0L / D);
  float F1 = to_single(ext(k0_09) * L1);
  if (F1 > k0_039) F1 = k0_039;
  const float F2 = to_single((ext(k0_0337) * L2) * p.beta3);
  const float S = to_single(((ext(k0_0312) * p.beta2_1) - (ext(k0_184) * p.beta8)) +
                            (((ext(F1) / (1.0L - p.beta4)) * p.beta4) - F2));
  return {d,  p,  sqrtD, B1, P1, P2,  P3, E,  T1, T2, T3, K1,
          K2, K3, K4,    Ke, Ko, Cd0, L1, L2, F1, F2, S};
}

}  // namespace

void compute_api1985_asme1984(std::int16_t tap_code, float reynolds, float beta, float diameter,
                              float& cd_api1985, float& cd_asme1984, std::int16_t& status) {
  cd_api1985 = 0;
  cd_asme1984 = 0;
  status = STATUS_OK;
  if (low_reynolds(reynolds)) {
    status = STATUS_LOW_REYNOLDS;
    return;
  }
  const bool cached = cache.matches(tap_code, beta, diameter);
  if (!cached) {
    status = check_inputs(tap_code == 1 || tap_code == 4, tap_code, beta, diameter);
    if (status > 100) return;
    // The new terms are built beside the cache and kept only if every one is a
    // finite single: a D that drives E beyond the single range (from about
    // 5e35 with beta near 0.999) is refused and leaves the cache as it was.
    const bool same_beta = cache.valid && beta == cache.beta;
    const BetaPowers p = same_beta ? cache.kept.p : compute_beta_powers(beta);
    const KeptTerms kept = compute_kept_terms(beta, diameter, p);
    if (!all_finite(kept)) {
      status = STATUS_OVERFLOW;
      return;
    }
    cache = {true, tap_code, beta, diameter, kept};
  }
  const KeptTerms& k = cache.kept;
  const float V = to_single(((ext(beta) / reynolds) * k.Cd0) * k.E);
  const float Z = to_single_term(z_in_double(k.p.beta2_5, reynolds), [&](auto f) {
    return (ext(k0_0029) * k.p.beta2_5) * f.power(ext(k1000000) / reynolds, k0_75);
  });
  const float cd1985 = to_single(ext(k.Cd0) + V);
  const float cd1984 = to_single((ext(k0_5959) + k.S) + Z);
  if (!std::isfinite(cd1985) || !std::isfinite(cd1984)) {
    status = STATUS_OVERFLOW;
    return;
  }
  cd_api1985 = cd1985;
  cd_asme1984 = cd1984;
}

}  // namespace korvin
