#pragma once
// The numeric rules that callers of the equations share. Every named term is
// computed from extended operands (long double, the x87 80-bit format) in the
// order written and rounded to single precision when it is stored;
// single-precision constants are widened exactly with ext():
//   const float U = to_single(ext(k0_0712) * X1 + k0_0433);   // one extended
//                                                             // sum, one rounding
//   power(-2.0L, 5.0L) == -32        power(0.0L, 2.5L) == 0
// The equations' own machinery (how a term with powers is rounded, the
// caches, the input checks) is in models/equation_terms.h, for models/ only.

#include <cfloat>
#include <limits>

namespace korvin {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the equations need the 80-bit extended format for long double");
static_assert(FLT_EVAL_METHOD == 0,
              "float arithmetic must be plain single precision, so that storing a float rounds");

// An operand widened to extended precision, exactly.
constexpr long double ext(float v) { return v; }
constexpr long double ext(double v) { return v; }

// Rounds to the nearest single (ties to even); beyond the single range the
// result is an infinity, as IEEE 754 rounds it.
inline float to_single(long double v) { return static_cast<float>(v); }

// x^y in extended precision: 2^(y * log2 x) for x > 0; 0 for x = 0 and y > 0;
// for x < 0 and integral y, (-1)^y * |x|^y with |x|^y formed as for a positive
// base, never through the logarithm of a negative number. Other cases follow
// IEEE conventions (0^0 = 1, 0^y = +inf for y < 0, NaN for a negative base with
// a non-integral exponent); the equations form none of them.
long double power(long double x, long double y);

// e^x in extended precision.
long double exp_ext(long double x);

// The residual of a predicted Cd against a measured Cd M, in percent:
// ((M - Cd) * 100) / M with extended intermediates, rounded once to single.
// Returns false (and leaves residual alone) when it cannot be formed: M is 0,
// or the quotient is not a finite single.
bool compute_residual(float measured, float cd, float& residual);

}  // namespace korvin
