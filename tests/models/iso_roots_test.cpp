// The roots the ISO equation keeps for the historic equations of its row:
// what it keeps, when a single is near enough to take them, the bounds of
// the powers formed from them, and the terms they leave in doubt settled by
// the extended evaluation.

#include "models/iso_roots.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "models/api1990.h"
#include "models/equation_terms.h"
#include "models/iso2003.h"
#include "models/numeric.h"
#include "models/root_powers.h"

namespace korvin {

namespace {

using detail::exponent_excess;
using detail::ExtendedFunctions;
using detail::FormedRoot;
using detail::iso_roots;
using detail::rounds_surely;
using detail::whole_power;

constexpr long double kU = 0x1p-53L;  // the rounding of one double operation
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

long double error_in_u(double got, long double exact) {
  return std::fabs(static_cast<long double>(got) / exact - 1) / kU;
}

// The same operations as the ISO equation's: what it keeps of x.
FormedRoot formed(double x, double c) {
  const double ln = std::log(x);
  return {x, ln, std::exp(c * ln)};
}

void expect_same_bits(double got, double want) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
      << got << " != " << want;
}

TEST(IsoRoots, TheIsoEquationKeepsWhatItForms) {
  iso_roots() = {};
  double cd = 0;
  ASSERT_TRUE(compute_iso2003(123456.7, 0.4567, 5.25, cd));
  const detail::IsoRoots& k = iso_roots();
  const double l1 = 1 / 5.25;
  const double m2 = 2 * l1 / (1 - 0.4567);
  const struct {
    const FormedRoot& kept;
    FormedRoot want;
    const char* why;
  } cases[] = {
      {k.beta, formed(0.4567, 0.1), "beta^0.1"},
      {k.reynolds, formed(123456.7, -0.1), "R^-0.1"},
      {k.m2, formed(m2, 0.1), "M2'^0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    expect_same_bits(c.kept.x, c.want.x);
    expect_same_bits(c.kept.ln, c.want.ln);
    expect_same_bits(c.kept.root, c.want.root);
  }
  expect_same_bits(k.l1, l1);
  expect_same_bits(k.exp_minus_l1, std::exp(-l1));
  // A refused call keeps nothing new.
  EXPECT_FALSE(compute_iso2003(-1.0, 0.4567, 5.25, cd));
  expect_same_bits(k.reynolds.x, 123456.7);
}

TEST(IsoRoots, OnlyANearbySingleTakesAKeptRoot) {
  struct Case {
    double x, kept;
    bool taken;
    const char* why;
  };
  const Case cases[] = {
      {0.5, 0.5, true, "the same value"},
      {0.5 * (1 + 0x1p-20), 0.5, true, "2^-20 above"},
      {0.5 * (1 - 0x1p-20), 0.5, true, "2^-20 below"},
      {0.5 * (1 + 0x1.01p-20), 0.5, false, "just beyond 2^-20"},
      {0.5, 0.6, false, "another value"},
      {0.5, kNaN, false, "nothing kept"},
      {kNaN, 0.5, false, "a NaN single"},
      {0.0, 0.0, false, "a zero kept"},
      {-0.5, -0.5, false, "a negative kept"},
      {1e30, std::numeric_limits<double>::infinity(), false, "an infinity kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    double t = kNaN;
    EXPECT_EQ(detail::near_kept(c.x, {c.kept, 0, 0}, t), c.taken);
    if (c.taken) {
      EXPECT_NEAR(t, std::log(c.x / c.kept), 0x1p-60);
    }
  }
}

// e^(-L1 / 2) over D from 0.1 to 10^6 in, taken from e^-l1 of doubles near D:
// e^17 within 93 u, e^12 within 65 u. l1 beyond 2^-18 of L1 is not taken.
TEST(IsoRoots, ExponentialsOfTheTapDistanceWithinTheirBounds) {
  long double worst17 = 0, worst12 = 0;
  int i = 0;
  for (float d = 0.1f; d < 1e6f; d *= 1.0003f, ++i) {
    const float l1 = 1.0f / d;
    constexpr double kOffsets[] = {0, 0x1p-24, -0x1p-23, 0x1.8p-23};
    iso_roots().l1 = 1 / (static_cast<double>(d) * (1 + kOffsets[i % 4]));
    iso_roots().exp_minus_l1 = std::exp(-iso_roots().l1);
    double e = 0;
    ASSERT_TRUE(detail::exp_minus_half_from_kept(l1, e)) << d;
    worst17 = std::fmax(worst17, error_in_u(whole_power<17>(e), std::exp(-8.5L * l1)));
    worst12 = std::fmax(worst12, error_in_u(whole_power<12>(e), std::exp(-6.0L * l1)));
  }
  EXPECT_LE(worst17, 93);
  EXPECT_LE(worst12, 65);
  iso_roots().l1 = 1.0;
  iso_roots().exp_minus_l1 = std::exp(-1.0);
  double e = 0;
  EXPECT_FALSE(detail::exp_minus_half_from_kept(1.0f + 0x1p-17f, e));
  EXPECT_TRUE(detail::exp_minus_half_from_kept(1.0f + 0x1p-18f, e));
}

// M2^1.3f over every positive single M2 whose exponent correction stays in
// range, from the kept M2'^0.1 of doubles near M2: within 137 u.
TEST(IsoRoots, PowerOfM2WithinItsBound) {
  const double excess = exponent_excess(1.3f, 1.3L);
  long double worst = 0;
  int taken = 0, tried = 0;
  for (float m2 = std::numeric_limits<float>::denorm_min(); m2 < FLT_MAX / 1.0003f;
       m2 = std::fmax(m2 * 1.0003f, std::nextafter(m2, FLT_MAX)), ++tried) {
    constexpr double kOffsets[] = {0, 0x1p-24, -0x1p-22, 0x1p-21};
    iso_roots().m2 = formed(static_cast<double>(m2) * (1 + kOffsets[tried % 4]), 0.1);
    double power = 0;
    if (!detail::m2_power1_3_from_kept(m2, excess, power)) continue;
    ++taken;
    worst = std::fmax(worst, error_in_u(power, std::pow(ext(m2), ext(1.3f))));
  }
  EXPECT_LE(worst, 137);
  // From about 2^-43 up to the largest single the correction is in range.
  EXPECT_GT(taken, tried / 2);
}

// Rows whose X1, X2 or W, formed from the ISO equation's roots of doubles
// near the singles, lies within the margin of a tie between two singles
// (found by a search over beta and D): the term is the extended evaluation's
// single, and in the rows marked so rounding the double value directly would
// give another. The Cds (R = 100000) are from make_reference.py's exact
// arithmetic.
TEST(IsoRoots, TermsInDoubtAreSettledByTheExtendedEvaluation) {
  enum Term { kX1, kX2, kW };
  struct Case {
    std::uint32_t beta, diameter, cd;
    double iso_beta, iso_diameter;
    Term term;
    bool direct_rounding_differs;
    const char* why;
  };
  const Case cases[] = {
      {0x3F2BB986, 0x4162749F, 0x3F1C9380, 0x1.57730bb4ea05p-1, 0x1.c4e93dcc2aedap+3, kX1, false,
       "X1 near a tie"},
      {0x3EB277EA, 0x40FBCBC8, 0x3F19D330, 0x1.64efd3c4ac3f8p-2, 0x1.f79790394c905p+2, kX1, true,
       "X1 across a tie"},
      {0x3F0C713C, 0x419E1BB7, 0x3F1BD35E, 0x1.18e277d760d08p-1, 0x1.3c376e21cd825p+4, kX2, false,
       "X2 near a tie"},
      {0x3F04A459, 0x40C74B44, 0x3F1B71B7, 0x1.0948b251b5372p-1, 0x1.8e96886b3d9fbp+2, kX2, true,
       "X2 across a tie"},
      {0x3F02FFA2, 0x4196FE8F, 0x3F1B6FD8, 0x1.05ff4408169abp-1, 0x1.2dfd1e8233c2fp+4, kW, false,
       "W near a tie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const float beta = std::bit_cast<float>(c.beta);
    const float diameter = std::bit_cast<float>(c.diameter);
    iso_roots() = {};
    double cd_iso = 0;
    ASSERT_TRUE(compute_iso2003(1e5, c.iso_beta, c.iso_diameter, cd_iso));
    const float l1 = 1.0f / diameter;
    double in_double = 0;
    long double extended = 0;
    if (c.term == kW) {
      const float m2 = to_single((ext(2.0f) / (1.0L - beta)) * l1);
      double power = 0;
      ASSERT_TRUE(detail::m2_power1_3_from_kept(m2, exponent_excess(1.3f, 1.3L), power));
      in_double = power * static_cast<double>(-0.52f);
      extended = ExtendedFunctions::power(m2, 1.3f) * -0.52f;
    } else {
      double e = 0;
      ASSERT_TRUE(detail::exp_minus_half_from_kept(l1, e));
      in_double = c.term == kX1 ? whole_power<17>(e) : whole_power<12>(e);
      extended = ExtendedFunctions::exp(ext(c.term == kX1 ? -8.5f : -6.0f) * l1);
    }
    float unused;
    EXPECT_FALSE(rounds_surely(in_double, unused)) << "the case no longer reaches the fallback";
    EXPECT_EQ(to_single(in_double) != to_single(extended), c.direct_rounding_differs);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(
                  detail::to_single_term(in_double, [&](auto) { return extended; })),
              std::bit_cast<std::uint32_t>(to_single(extended)));
    float cd = 0;
    std::int16_t status = -1;
    compute_api1990(1, 1e5f, beta, diameter, cd, status);
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(cd), c.cd)
        << std::hex << std::bit_cast<std::uint32_t>(cd);
  }
}

}  // namespace

}  // namespace korvin
