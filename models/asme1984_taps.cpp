#include "models/asme1984_taps.h"

#include <cmath>

#include "models/asme1984_terms.h"
#include "models/equation_terms.h"

namespace korvin {

namespace {

using detail::check_inputs;
using detail::low_reynolds;
using detail::to_single_term;
using namespace detail::asme1984;

constexpr float k0_47 = 0.47f;

// The tappings' distances L1 (upstream) and L2 (downstream) in pipe
// diameters, each a stored single.
struct TapDistances {
  float l1, l2;
};

TapDistances tap_distances(Taps taps, float diameter) {
  switch (taps) {
    case Taps::kCorner:
      return {0.0f, 0.0f};
    case Taps::kDD2:
      return {1.0f, k0_47};
    case Taps::kFlange:
      break;
  }
  const float l = to_single(1.0L / diameter);
  return {l, l};
}

}  // namespace

void compute_asme1984(Taps taps, float reynolds, float beta, float diameter, float& cd,
                      std::int16_t& status) {
  cd = 0;
  if (low_reynolds(reynolds)) {
    status = STATUS_LOW_REYNOLDS;
    return;
  }
  status = check_inputs(true, 1, beta, diameter);
  if (status > 100) return;

  // Each term stored as a single in the order of the flange routine, so that
  // flange taps give its result and the other taps differ only in L1 and L2.
  const BetaPowers p = compute_beta_powers(beta);
  const TapDistances at = tap_distances(taps, diameter);
  float F1 = to_single(ext(k0_09) * at.l1);
  if (F1 > k0_039) F1 = k0_039;
  const float F2 = to_single((ext(k0_0337) * at.l2) * p.beta3);
  const float S = to_single(((ext(k0_0312) * p.beta2_1) - (ext(k0_184) * p.beta8)) +
                            (((ext(F1) / (1.0L - p.beta4)) * p.beta4) - F2));
  const float Z = to_single_term(z_in_double(p.beta2_5, reynolds), [&](auto f) {
    return (ext(k0_0029) * p.beta2_5) * f.power(ext(k1000000) / reynolds, k0_75);
  });
  const float c = to_single((ext(k0_5959) + S) + Z);
  if (!std::isfinite(S) || !std::isfinite(c)) {
    status = STATUS_OVERFLOW;
    return;
  }
  cd = c;
}

}  // namespace korvin
