#pragma once
// The rules of power() for a zero or a negative base, shared by the extended
// power of models/numeric.cpp and the double one of the equations' terms, for
// models/ only.

#include <cmath>
#include <limits>

namespace korvin::detail {

// x^y by the rules of power() for a zero or a negative base, in the precision
// of Real; positive(b, e) forms b^e for b > 0. Both powers go through here.
// Always inlined, so that the double power of a term is a square root or a
// product where its exponent allows.
template <typename Real, typename Positive>
[[gnu::always_inline]] inline Real power_by_base_rules(Real x, Real y, const Positive& positive) {
  if (x > 0) return positive(x, y);
  if (x == 0) {
    if (y > 0) return 0;
    if (y == 0) return 1;
    return std::numeric_limits<Real>::infinity();
  }
  if (x < 0 && std::trunc(y) == y && std::isfinite(y)) {
    const Real magnitude = positive(-x, y);
    return std::fmod(y, Real{2}) == 0 ? magnitude : -magnitude;
  }
  return std::numeric_limits<Real>::quiet_NaN();
}

}  // namespace korvin::detail
