#include "models/numeric.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "models/equation_terms.h"

namespace korvin {

namespace {

using detail::all_finite;
using detail::DoubleFunctions;
using detail::ExtendedFunctions;
using detail::kDoubleTermMargin;
using detail::power_double;
using detail::rounds_surely;
using detail::to_single_term;

TEST(Power, ZeroAndNegativeBases) {
  struct Case {
    long double x, y, expected;
    const char* why;
  };
  const Case cases[] = {
      {0.0L, 2.5L, 0.0L, "zero base, positive exponent"},
      {0.0L, 0.5L, 0.0L, "zero base, exponent below 1"},
      {-2.0L, 5.0L, -32.0L, "negative base, odd exponent"},
      {-2.0L, 4.0L, 16.0L, "negative base, even exponent"},
      {-0.5L, 3.0L, -0.125L, "negative base below 1"},
      {2.0L, 10.0L, 1024.0L, "positive base, integral result"},
      {4.0L, 0.5L, 2.0L, "square root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(power(c.x, c.y), c.expected);
  }
}

TEST(Power, NegativeBaseTakesTheSignOfAnOddPower) {
  for (long double x : {1.5L, 8.4L, 0.3L, 7.0L}) {
    SCOPED_TRACE(static_cast<double>(x));
    EXPECT_EQ(power(-x, 5.0L), -power(x, 5.0L));
    EXPECT_EQ(power(-x, 2.0L), power(x, 2.0L));
  }
}

TEST(Power, CasesTheEquationsNeverForm) {
  EXPECT_TRUE(std::isnan(power(-2.0L, 0.5L)));
  EXPECT_EQ(power(0.0L, 0.0L), 1.0L);
  EXPECT_EQ(power(0.0L, -1.0L), std::numeric_limits<long double>::infinity());
}

// Extended precision, not double: within a few units in the last place of
// the 64-bit significand of the exact power.
TEST(Power, IsAccurateToExtendedPrecision) {
  const long double exponents[] = {0.35L, 0.5L, 0.7L, 0.75L, 0.8L, 1.1L, 1.3L, 1.5L, 2.1L, 2.5L};
  for (long double y : exponents) {
    for (long double x = 1e-6L; x < 1e9L; x *= 3.7L) {
      const long double expected = std::pow(x, y);
      EXPECT_NEAR(static_cast<double>(power(x, y) / expected), 1.0, 1e-18)
          << "x " << static_cast<double>(x) << " y " << static_cast<double>(y);
    }
  }
}

TEST(Exp, IsAccurateToExtendedPrecision) {
  for (long double x = -85.0L; x < 1.0L; x += 0.37L) {
    EXPECT_NEAR(static_cast<double>(exp_ext(x) / std::exp(x)), 1.0, 1e-18);
  }
}

TEST(PowerDouble, ZeroAndNegativeBases) {
  struct Case {
    double x, y, expected;
    const char* why;
  };
  const Case cases[] = {
      {0.0, 2.5, 0.0, "zero base, positive exponent"},
      {0.0, 1.5, 0.0, "zero base, exponent of a square-root form"},
      {-2.0, 5.0, -32.0, "negative base, odd exponent"},
      {-2.0, 4.0, 16.0, "negative base, even exponent"},
      {-0.5, 3.0, -0.125, "negative base below 1"},
      {-1.5, 5.0, -7.59375, "negative base, the fifth power of the equations"},
      {4.0, 0.5, 2.0, "square root"},
      {16.0, 0.75, 8.0, "three quarters"},
      {4.0, 2.5, 32.0, "two and a half"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(power_double(c.x, c.y), c.expected);
  }
  EXPECT_TRUE(std::isnan(power_double(-2.0, 0.5)));
  EXPECT_EQ(power_double(0.0, 0.0), 1.0);
  EXPECT_EQ(power_double(0.0, -1.0), std::numeric_limits<double>::infinity());
}

// The premise of to_single_term: a term evaluated with the double-precision
// power and e^x lies far within kDoubleTermMargin of the extended one. The
// exponents are those of the equations, as the singles they use; bases are
// extended values, rounded on their way into the double power, and the
// arguments of e^x products of two singles (-8.5 x L1), exact in double.
TEST(PowerDouble, FarWithinTheMarginOfTheExtendedFunctions) {
  const long double bound = kDoubleTermMargin / 256;
  const long double exponents[] = {0.35f, 0.5f, 0.7f, 0.75, 0.8f, 1.1f,
                                   1.3f,  1.5f, 2.1f, 2.5f, 5.0f};
  for (long double y : exponents) {
    for (long double x = 1e-38L; x < 1e9L; x *= 1.37L) {
      EXPECT_LE(std::fabs(DoubleFunctions::power(x, y) / power(x, y) - 1), bound)
          << "x " << static_cast<double>(x) << " y " << static_cast<double>(y);
    }
  }
  for (long double x = -8.4L; x < 0; x += 0.37L) {
    EXPECT_LE(std::fabs(DoubleFunctions::power(x, 5) / power(x, 5) - 1), bound)
        << static_cast<double>(x);
  }
  for (float l = 1e-6f; l < 12; l *= 1.01f) {
    for (float k : {-8.5f, -6.0f}) {
      const long double x = ext(k) * l;
      EXPECT_LE(std::fabs(DoubleFunctions::exp(x) / exp_ext(x) - 1), bound)
          << static_cast<double>(x);
    }
  }
}

TEST(RoundsSurely, OnlyWhereTheMarginCannotChangeTheRounding) {
  const long double ulp = std::ldexp(1.0L, -23);  // of a single in [1, 2)
  const long double midpoint = 1.0L + ulp / 2;
  const long double margin = kDoubleTermMargin * midpoint;
  struct Case {
    long double v;
    bool sure;
    float rounded;
    const char* why;
  };
  const Case cases[] = {
      {1.0L, true, 1.0f, "a single"},
      {1.0L + ulp / 4, true, 1.0f, "a quarter of a unit above"},
      {midpoint, false, 0, "half-way between two singles"},
      {midpoint - margin / 2, false, 0, "within the margin below a tie"},
      {midpoint + margin / 2, false, 0, "within the margin above a tie"},
      {midpoint - 2 * margin, true, 1.0f, "just beyond the margin below"},
      {midpoint + 2 * margin, true, 1.0f + static_cast<float>(ulp), "just beyond it above"},
      {-(midpoint + 2 * margin), true, -1.0f - static_cast<float>(ulp), "negative"},
      {0.0L, true, 0.0f, "zero"},
      {1e39L, true, std::numeric_limits<float>::infinity(), "beyond the single range"},
      {std::numeric_limits<long double>::infinity(), false, 0, "an infinity"},
      {std::numeric_limits<long double>::quiet_NaN(), false, 0, "not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    float rounded = 7.0f;
    EXPECT_EQ(rounds_surely(c.v, rounded), c.sure);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rounded),
              std::bit_cast<std::uint32_t>(c.sure ? c.rounded : 7.0f));
  }
}

// The check of a double value read from its bits must answer, and round,
// exactly as the extended check does: near the half way between two singles
// (within and just beyond the margin, whose width in the double's last place
// doubles across each binade), at the ends of the normal singles, and where
// the bits say nothing (subnormal singles, infinities, NaN).
TEST(RoundsSurely, ADoubleFromItsBitsAsTheExtendedCheck) {
  const int exponents[] = {-149, -140, -127, -126, -125, -1, 0, 1, 20, 126, 127, 128, 1023};
  // From the tie, in units of the double's last place: the margin is 2^12
  // of them at the foot of a binade and nearly 2^13 at its top.
  const std::int64_t offsets[] = {-(1 << 14), -(1 << 13) - 2, -(1 << 13) - 1, -(1 << 13), -8100,
                                  -6000,      -(1 << 12) - 1, -(1 << 12),     -1,         0,
                                  1,          (1 << 12),      (1 << 12) + 1,  6000,       8100,
                                  (1 << 13),  (1 << 13) + 1,  (1 << 13) + 2,  (1 << 14),  (1 << 27),
                                  -(1 << 28), (1 << 28) - 1};
  const std::uint64_t mantissas[] = {0, 1, 0x5555555555555u >> 29 << 29, 0xFFFFFE0000000u};
  for (int e : exponents) {
    for (std::uint64_t m : mantissas) {
      for (std::int64_t offset : offsets) {
        for (double sign : {1.0, -1.0}) {
          const std::uint64_t low = static_cast<std::uint64_t>((std::int64_t{1} << 28) + offset);
          const std::uint64_t fraction = (m & ~((std::uint64_t{1} << 29) - 1)) | low;
          const double v =
              sign * std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -52), e);
          float by_bits = 7.0f, extended = 7.0f;
          const bool sure = rounds_surely(v, by_bits);
          SCOPED_TRACE(testing::Message() << std::hexfloat << v);
          EXPECT_EQ(sure, rounds_surely(static_cast<long double>(v), extended));
          EXPECT_EQ(std::bit_cast<std::uint32_t>(by_bits), std::bit_cast<std::uint32_t>(extended));
        }
      }
    }
  }
  for (double v : {0.0, -0.0, 1e-310, std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN(), 3.4028235677973366e38}) {
    SCOPED_TRACE(v);
    float by_bits = 7.0f, extended = 7.0f;
    EXPECT_EQ(rounds_surely(v, by_bits), rounds_surely(static_cast<long double>(v), extended));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(by_bits), std::bit_cast<std::uint32_t>(extended));
  }
}

// A term whose double evaluation lands in doubt is settled by the extended
// one; otherwise the double evaluation stands.
TEST(ToSingleTerm, ExtendedEvaluationWhereTheDoubleOneIsInDoubt) {
  const long double ulp = std::ldexp(1.0L, -23);
  const long double tie = 1.0L + ulp / 2;
  const auto term_with = [](long double in_double, long double in_extended) {
    return [=](auto f) {
      return std::is_same_v<decltype(f), DoubleFunctions> ? in_double : in_extended;
    };
  };
  EXPECT_EQ(to_single_term(term_with(tie, tie + ulp / 8)), 1.0f + static_cast<float>(ulp));
  EXPECT_EQ(to_single_term(term_with(tie, tie - ulp / 8)), 1.0f);
  EXPECT_EQ(to_single_term(term_with(1.0L + ulp / 4, 5.0L)), 1.0f);
  EXPECT_EQ(to_single_term(term_with(std::numeric_limits<long double>::quiet_NaN(), 2.0L)), 2.0f);
}

// The check of the kept terms: one infinity or NaN anywhere, of either sign
// or payload, fails it; every finite single, however large or small, passes.
TEST(AllFinite, AnyInfinityOrNaNAmongTheTerms) {
  struct Terms {
    float a, b, c, d, e;
  };
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float odd_one;
    bool finite;
    const char* why;
  };
  const Case cases[] = {
      {1.0f, true, "ordinary"},
      {std::numeric_limits<float>::max(), true, "the largest single"},
      {-std::numeric_limits<float>::max(), true, "the most negative single"},
      {std::bit_cast<float>(0x7F7FFFFFu), true, "just below the bits of infinity"},
      {std::numeric_limits<float>::denorm_min(), true, "the smallest subnormal"},
      {-0.0f, true, "negative zero"},
      {inf, false, "an infinity"},
      {-inf, false, "a negative infinity"},
      {std::numeric_limits<float>::quiet_NaN(), false, "a quiet NaN"},
      {-std::numeric_limits<float>::quiet_NaN(), false, "a negative NaN"},
      {std::bit_cast<float>(0x7F800001u), false, "a signalling NaN, just above infinity"},
      {std::bit_cast<float>(0xFFFFFFFFu), false, "the NaN with every bit set"},
  };
  for (const Case& c : cases) {
    for (int at = 0; at < 5; ++at) {
      SCOPED_TRACE(testing::Message() << c.why << " as term " << at);
      Terms t{0.5f, -2.0f, 1e-30f, 3e30f, 0.0f};
      float* members[] = {&t.a, &t.b, &t.c, &t.d, &t.e};
      *members[at] = c.odd_one;
      EXPECT_EQ(all_finite(t), c.finite);
    }
  }
}

TEST(ToSingle, RoundsToNearestTiesToEven) {
  const long double ulp = std::ldexp(1.0L, -23);  // of a single in [1, 2)
  struct Case {
    long double v;
    float expected;
    const char* why;
  };
  const Case cases[] = {
      {1.0L + ulp / 2, 1.0f, "tie, down to the even neighbour"},
      {1.0L + 3 * ulp / 2, 1.0f + 2 * static_cast<float>(ulp), "tie, up to the even neighbour"},
      {1.0L + ulp / 2 + std::ldexp(1.0L, -60), 1.0f + static_cast<float>(ulp), "just above a tie"},
      {0.1L, 0.1f, "nearest single"},
      {1e39L, std::numeric_limits<float>::infinity(), "beyond the single range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(to_single(c.v)),
              std::bit_cast<std::uint32_t>(c.expected));
  }
}

float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }

TEST(Residual, RoundedOnceFromExtended) {
  float r = 0;
  // Rounding (M - Cd) x 100 to single before the division, or working in single
  // precision throughout, both give 4122B0F1.
  ASSERT_TRUE(compute_residual(from_bits(0x3F2347A1), from_bits(0x3F12AD5C), r));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(r), 0x4122B0F2u);
  ASSERT_TRUE(compute_residual(0.6f, 0.0f, r));
  EXPECT_EQ(r, 100.0f);
  ASSERT_TRUE(compute_residual(0.5f, 0.625f, r));
  EXPECT_EQ(r, -25.0f);
}

TEST(Residual, NotFormedForZeroOrTinyM) {
  float r = 7.0f;
  EXPECT_FALSE(compute_residual(0.0f, 0.6f, r));
  EXPECT_FALSE(compute_residual(-0.0f, 0.6f, r));
  EXPECT_FALSE(compute_residual(1e-38f, 0.6f, r));  // about 6e39 percent
  EXPECT_EQ(r, 7.0f);
  EXPECT_TRUE(compute_residual(1e-30f, 0.6f, r));
}

TEST(Residual, IntermediatesAreExtendedAndOnlyTheQuotientIsRounded) {
  struct Case {
    std::uint32_t measured_cd;
    std::uint32_t cd;
    std::uint32_t residual;
    const char* why;
  };
  // Reference residuals from exact rational arithmetic, rounded once to single.
  // Single-precision steps give 0xC1303C5E, 0xC107E5CC and 0xC13C5E31.
  const Case cases[] = {
      {0x3F10ED89, 0x3F20E42C, 0xC1303C5D, "single steps round up"},
      {0x3F0DE952, 0x3F19F6FD, 0xC107E5CB, "single steps round up"},
      {0x3F112607, 0x3F223CA4, 0xC13C5E32, "single steps round down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    float got = 0;
    ASSERT_TRUE(compute_residual(from_bits(c.measured_cd), from_bits(c.cd), got));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), c.residual);
  }
}

}  // namespace

}  // namespace korvin
