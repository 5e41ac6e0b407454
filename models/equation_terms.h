#pragma once
// The equations' own machinery, for models/ only: how a term that holds a
// power or an exponential is rounded, the input checks and the kept terms.
//
// A term that holds a power or an exponential is written once as a lambda
// over the functions it uses and stored with to_single_term:
//   const float W = to_single_term([&](auto f) { return f.power(M2, k1_3) * kMinus0_52; });
// It is evaluated first with the powers and e^x in double precision (a third
// of the cost of the x87 ones or less), the rest of the term still in
// extended, or, where the double evaluation is given beside the lambda, the
// whole term in double precision. Their error is far below 2^-40, so when
// every value within 2^-40 of the result rounds to the same single, that
// single is also what the extended evaluation rounds to. Otherwise, near a
// tie between two singles (about 2 terms in 100,000), the term is evaluated
// again with the extended power and e^x. Either way every term is, to the
// bit, what evaluation with the extended functions gives; double
// intermediates alone, which the rules allow, would round differently in
// about one row in 20 million.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "models/numeric.h"
#include "models/power_rules.h"
#include "models/status.h"

namespace korvin::detail {

// x^y in double precision for x > 0. The exponents 0.5, 0.75, 1.5, 2.5 and 5
// go through square roots and products, the others through std::pow; every
// result is within a few units in the last place of the double nearest x^y.
// Always inlined: every exponent is a constant of its term, so the choice
// folds away; called, it is a chain of compares on every power of every row.
struct PositivePowerDouble {
  [[gnu::always_inline]] double operator()(double b, double e) const {
    if (e == 0.5) return std::sqrt(b);
    if (e == 0.75) return std::sqrt(b) * std::sqrt(std::sqrt(b));
    if (e == 1.5) return b * std::sqrt(b);
    if (e == 2.5) return (b * b) * std::sqrt(b);
    if (e == 5.0) return ((b * b) * (b * b)) * b;
    return std::pow(b, e);
  }
};

// x^y in double precision, with the rules of power().
[[gnu::always_inline]] inline double power_double(double x, double y) {
  return power_by_base_rules(x, y, PositivePowerDouble{});
}

// The two sets of functions a term is evaluated with.
struct DoubleFunctions {
  static long double power(long double x, long double y) {
    return power_double(static_cast<double>(x), static_cast<double>(y));
  }
  static long double exp(long double x) { return std::exp(static_cast<double>(x)); }
};

struct ExtendedFunctions {
  static long double power(long double x, long double y) { return korvin::power(x, y); }
  static long double exp(long double x) { return exp_ext(x); }
};

// The relative distance within which a term evaluated with DoubleFunctions
// must round like the term evaluated with ExtendedFunctions.
inline constexpr long double kDoubleTermMargin = 0x1p-40L;

// Whether every value within kDoubleTermMargin of v rounds to the same
// single; if so, that single is stored in rounded. False for NaN and where
// the margin reaches an infinity.
inline bool rounds_surely(long double v, float& rounded) {
  const long double margin = std::fabs(v) * kDoubleTermMargin;
  if (to_single(v - margin) != to_single(v + margin)) return false;
  rounded = to_single(v);
  return true;
}

// The same for a value held exactly in a double, first read from its bits:
// where the single nearest v is normal, every value within the margin
// rounds like v when v's 29 bits below a single's lie more than the margin
// (under 2^13 units of the double's last place, 2^-40 of v) from the half
// way between two singles. That implies the check above, at the cost of a
// few integer operations instead of extended ones; every other value, near a
// tie or outside the normal singles, goes through the check above.
inline bool rounds_surely(double v, float& rounded) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const auto biased_exponent = static_cast<unsigned>(bits >> 52) & 0x7FFu;
  constexpr unsigned kLowestNormalSingle = 1023 - 126;    // 2^-126
  constexpr unsigned kHighestNormalSingle = 1023 + 127;   // [2^127, 2^128)
  constexpr std::uint64_t kTie = std::uint64_t{1} << 28;  // half a single's last place
  constexpr std::uint64_t kMarginUnits = (std::uint64_t{1} << 13) + 1;  // and a rounding
  const std::uint64_t below_single = bits & ((kTie << 1) - 1);
  const std::uint64_t from_tie = below_single > kTie ? below_single - kTie : kTie - below_single;
  if (biased_exponent - kLowestNormalSingle <= kHighestNormalSingle - kLowestNormalSingle &&
      from_tie > kMarginUnits) {
    rounded = static_cast<float>(v);
    return true;
  }
  return rounds_surely(static_cast<long double>(v), rounded);
}

// A named term that holds powers or exponentials, rounded to single: term is
// called with DoubleFunctions and, where that leaves the rounding in doubt,
// with ExtendedFunctions.
template <typename Term>
float to_single_term(const Term& term) {
  float rounded;
  if (rounds_surely(term(DoubleFunctions{}), rounded)) return rounded;
  return to_single(term(ExtendedFunctions{}));
}

// The same for a term whose double evaluation is formed otherwise (from kept
// roots rather than a std::pow each, see models/root_powers.h, or in double
// precision throughout) and given as in_double: it must lie as far within
// kDoubleTermMargin of the extended evaluation as the one with
// DoubleFunctions does.
template <typename Term>
float to_single_term(double in_double, const Term& term) {
  float rounded;
  if (rounds_surely(in_double, rounded)) return rounded;
  return to_single(term(ExtendedFunctions{}));
}

// R below 100, checked before anything else; written as "not in range" so
// that a NaN R is rejected too.
inline bool low_reynolds(float reynolds) { return !(reynolds >= 100.0f); }

// The checks of tap code, beta and D, all made in this order, each failing one
// overwriting the status, so the last one wins. NaN fails the ranges.
inline std::int16_t check_inputs(bool tap_accepted, std::int16_t tap_code, float beta,
                                 float diameter) {
  std::int16_t status = STATUS_OK;
  if (!tap_accepted) status = STATUS_BAD_TAP;
  if (!(beta >= 0.001f && beta <= 0.999f)) status = STATUS_BETA_RANGE;
  if (!(diameter >= 0.1f) && tap_code < 3) status = STATUS_SMALL_DIAMETER;
  return status;
}

// A stored single, replaced by 0 where it is below 0.
inline float zero_if_negative(float v) { return v < 0 ? 0.0f : v; }

// Whether every member of terms, a struct of floats alone, is finite. The
// members are read as bits all at once, without a branch each: on rows that
// all differ in beta or D the new kept terms are checked on every row.
template <typename Terms>
bool all_finite(const Terms& terms) {
  constexpr std::size_t kCount = sizeof(Terms) / sizeof(float);
  static_assert(sizeof(Terms) == kCount * sizeof(float) && alignof(Terms) == alignof(float),
                "all_finite reads a struct of floats alone");
  // A float is an infinity or a NaN when its magnitude bits reach those of
  // +infinity, 0x7F800000; adding 0x00800000 then carries into the sign bit.
  const auto bits = std::bit_cast<std::array<std::uint32_t, kCount>>(terms);
  std::uint32_t marks = 0;
#pragma GCC unroll 32  // a handful of terms: no loop counter, the bits straight from registers
  for (const std::uint32_t b : bits) marks |= (b & 0x7FFFFFFFu) + 0x00800000u;
  return (marks & 0x80000000u) == 0;
}

// The terms an equation keeps from its last call that passed every check,
// keyed on tap code, beta and D.
template <typename Terms>
struct KeptCache {
  bool valid = false;  // until the first accepted call the key matches nothing
  std::int16_t tap_code = 0;
  float beta = 0;
  float diameter = 0;
  Terms kept{};

  bool matches(std::int16_t tap, float b, float d) const {
    return valid && tap == tap_code && b == beta && d == diameter;
  }
};

}  // namespace korvin::detail
