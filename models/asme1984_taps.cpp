#include "models/asme1984_taps.h"

#include <cmath>

#include "models/equation_terms.h"

namespace korvin {

// The equations' machinery of equation_terms.h, wherever it is declared.
namespace detail {}

namespace {

using namespace detail;

// The coefficients as the flange routine has them: each the single nearest to
// its decimal, except the exact doubles 1000000 and 0.75 of Z.
constexpr float k2_1 = 2.1f;
constexpr float k2_5 = 2.5f;
constexpr float k0_09 = 0.09f;
constexpr float k0_039 = 0.039f;
constexpr float k0_0337 = 0.0337f;
constexpr float k0_0312 = 0.0312f;
constexpr float k0_184 = 0.184f;
constexpr float k0_0029 = 0.0029f;
constexpr float k0_5959 = 0.5959f;
constexpr float k0_47 = 0.47f;
constexpr double k1000000 = 1000000.0;
constexpr double k0_75 = 0.75;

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
  const float beta2 = to_single(ext(beta) * beta);
  const float beta2_1 = to_single_term([&](auto f) { return f.power(beta, k2_1); });
  const float beta2_5 = to_single_term([&](auto f) { return f.power(beta, k2_5); });
  const float beta3 = to_single(ext(beta) * beta2);
  const float beta4 = to_single(ext(beta2) * beta2);
  const float beta8 = to_single(ext(beta4) * beta4);
  const TapDistances at = tap_distances(taps, diameter);
  float F1 = to_single(ext(k0_09) * at.l1);
  if (F1 > k0_039) F1 = k0_039;
  const float F2 = to_single((ext(k0_0337) * at.l2) * beta3);
  const float S = to_single(((ext(k0_0312) * beta2_1) - (ext(k0_184) * beta8)) +
                            (((ext(F1) / (1.0L - beta4)) * beta4) - F2));
  const float Z = to_single_term(
      [&](auto f) { return (ext(k0_0029) * beta2_5) * f.power(ext(k1000000) / reynolds, k0_75); });
  const float c = to_single((ext(k0_5959) + S) + Z);
  if (!std::isfinite(S) || !std::isfinite(c)) {
    status = STATUS_OVERFLOW;
    return;
  }
  cd = c;
}

}  // namespace korvin
