// The powers that the API 1990 equation (and ASME 1984's beta^2.1) form from
// one root of beta and one of R: each within the bound its comment states (the proof that the terms
// keep their bits), and the terms in doubt settled by the extended
// evaluation, to the bit of exact arithmetic.

#include "models/root_powers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "models/api1990.h"
#include "models/api1990_powers.h"
#include "models/asme1984_terms.h"
#include "models/equation_terms.h"
#include "models/iso2003.h"
#include "models/iso_roots.h"
#include "models/numeric.h"

namespace korvin {

namespace {

using namespace detail::api1990;
using detail::exp_near_zero;
using detail::ExtendedFunctions;
using detail::rounds_surely;
using detail::to_single_term;
using detail::whole_power;

constexpr long double kU = 0x1p-53L;  // the rounding of one double operation

// |got / exact - 1| in units of kU; exact from glibc's long double pow,
// within a unit of 2^-64.
long double error_in_u(double got, long double exact) {
  return std::fabs(static_cast<long double>(got) / exact - 1) / kU;
}

// Forgets the roots the ISO equation kept and beta's kept tenth root, so that
// the next powers are formed from their own logarithms (a NaN beta matches
// no kept one, so the next beta's root is formed again).
void form_roots_afresh() {
  detail::iso_roots() = {};
  (void)detail::beta_tenth_root(std::numeric_limits<float>::quiet_NaN());
}

// A double near x as korvin-table's rows give one beside the single: x
// itself or a few units of 2^-24 from it, up to 2^-21 (the kept roots take
// up to 2^-20).
double near(float x, int i) {
  constexpr double kOffsets[] = {0, 0x1p-24, -0x1p-23, 0x1p-21, -0x1.8p-22};
  return static_cast<double>(x) * (1 + kOffsets[i % 5]);
}

TEST(RootPowers, ConstantsAreTheNearestDoubles) {
  struct Case {
    double constant;
    long double base;
    float exponent;
    const char* why;
  };
  const Case cases[] = {
      {k19000Power0_8, 19000.0L, k0_8, "19000^0.8f"},
      {k1e6Power0_7, 1e6L, k0_7, "1000000^0.7f"},
      {k1e6Power0_35, 1e6L, k0_35, "1000000^0.35f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.constant, static_cast<double>(std::pow(c.base, ext(c.exponent))));
  }
}

// Formed here beta's root is within 4.8 u and the powers within 49 u, 43 u,
// 9 u and 9 u; from the ISO equation's root (7.8 u) within the stated 73 u,
// 64 u, 12 u and 12 u.
TEST(RootPowers, BetaPowersWithinTheirBounds) {
  for (const bool from_iso : {false, true}) {
    SCOPED_TRACE(from_iso ? "from the ISO equation's root" : "formed here");
    form_roots_afresh();
    long double worst[4] = {};
    int i = 0;
    for (float beta = 0.001f; beta <= 1.0f; beta = std::nextafter(beta * 1.00003f, 2.0f), ++i) {
      if (from_iso) {
        const double iso_beta = near(beta, i);
        if (!(iso_beta < 1)) continue;  // outside the ISO equation's range
        double cd_iso = 0;
        ASSERT_TRUE(compute_iso2003(1e5, iso_beta, 4.0, cd_iso));
        detail::Root r;
        ASSERT_TRUE(detail::beta_root_from_kept(beta, r)) << beta;
      }
      const BetaPowers p = beta_powers(beta);
      const long double e[4] = {error_in_u(p.power0_8, std::pow(ext(beta), ext(k0_8))),
                                error_in_u(p.power0_7, std::pow(ext(beta), ext(k0_7))),
                                error_in_u(p.power1_1, std::pow(ext(beta), ext(k1_1))),
                                error_in_u(detail::asme1984::beta_power2_1(beta),
                                           std::pow(ext(beta), ext(detail::asme1984::k2_1)))};
      for (int k = 0; k < 4; ++k) worst[k] = std::fmax(worst[k], e[k]);
    }
    EXPECT_LE(worst[0], from_iso ? 73 : 49) << "beta^0.8f";
    EXPECT_LE(worst[1], from_iso ? 64 : 43) << "beta^0.7f";
    EXPECT_LE(worst[2], from_iso ? 12 : 9) << "beta^1.1f";
    EXPECT_LE(worst[3], from_iso ? 12 : 9) << "beta^2.1f";
  }
}

TEST(RootPowers, ReynoldsPowersWithinTheirBounds) {
  for (const bool from_iso : {false, true}) {
    SCOPED_TRACE(from_iso ? "from the ISO equation's root" : "formed here");
    form_roots_afresh();
    long double worst[3] = {};
    int i = 0;
    const auto check = [&](float re) {
      if (from_iso) {
        double cd_iso = 0;
        ASSERT_TRUE(compute_iso2003(near(re, i++), 0.5, 4.0, cd_iso));
        detail::Root r;
        ASSERT_TRUE(detail::reynolds_root_from_kept(re, r)) << re;
      }
      const ReynoldsPowers p = reynolds_powers(re);
      const long double e[3] = {error_in_u(p.minus0_8, std::pow(ext(re), -ext(k0_8))),
                                error_in_u(p.minus0_7, std::pow(ext(re), -ext(k0_7))),
                                error_in_u(p.minus0_35, std::pow(ext(re), -ext(k0_35)))};
      for (int k = 0; k < 3; ++k) worst[k] = std::fmax(worst[k], e[k]);
    };
    for (float re = 1.0f; re < FLT_MAX / 1.0002f; re *= 1.0002f) check(re);
    check(FLT_MAX);
    EXPECT_LE(worst[0], from_iso ? 375 : 335) << "R^-0.8f";
    EXPECT_LE(worst[1], from_iso ? 329 : 294) << "R^-0.7f";
    EXPECT_LE(worst[2], from_iso ? 166 : 148) << "R^-0.35f";
  }
}

TEST(RootPowers, InfiniteReynoldsGivesNaN) {
  form_roots_afresh();
  const ReynoldsPowers p = reynolds_powers(INFINITY);
  EXPECT_TRUE(std::isnan(p.minus0_8));
  EXPECT_TRUE(std::isnan(p.minus0_7));
  EXPECT_TRUE(std::isnan(p.minus0_35));
}

// e^(-8.5 L1) and e^(-6 L1) of the equation as e^17 and e^12 of e^(-L1 / 2),
// over every L1 that leaves them normal doubles.
TEST(RootPowers, WholePowersOfOneExponential) {
  long double worst17 = 0, worst12 = 0;
  for (float l = 1e-6f; l < 80; l *= 1.0003f) {
    const double e = std::exp(-0.5 * l);
    worst17 = std::fmax(worst17, error_in_u(whole_power<17>(e), std::exp(-8.5L * l)));
    worst12 = std::fmax(worst12, error_in_u(whole_power<12>(e), std::exp(-6.0L * l)));
  }
  EXPECT_LE(worst17, 50);
  EXPECT_LE(worst12, 35);
  EXPECT_EQ(whole_power<17>(std::exp(-0.5 * 1e4)), 0.0);  // below every single, as e^-85000
}

// M2^1.3f of the equation over every positive single M2 can be.
TEST(RootPowers, PowerThroughTheLogarithm) {
  long double worst = 0;
  const double y = 1.3f;
  for (float x = std::numeric_limits<float>::denorm_min(); x < FLT_MAX / 1.0003f;
       x = std::fmax(x * 1.0003f, std::nextafter(x, FLT_MAX))) {
    worst =
        std::fmax(worst, error_in_u(detail::power_through_log(x, y), std::pow(ext(x), ext(1.3f))));
  }
  EXPECT_LE(worst, 407);
}

TEST(RootPowers, ExpNearZero) {
  for (double t = -0x1p-18; t <= 0x1p-18; t += 0x1p-30) {
    EXPECT_LE(error_in_u(exp_near_zero(t), std::exp(static_cast<long double>(t))), 2) << t;
  }
}

// Rows whose A, C or R1 formed from the roots lies within the margin of a
// tie between two singles (found by a search over beta and R): the term is
// then the extended evaluation's single, and in the rows marked so rounding
// the double value directly would give another single. The roots are formed
// here or taken from the ISO equation's of doubles near the singles, as
// korvin-table's rows give them. The Cds (D = 4 in) are from
// tests/models/make_reference.py's exact arithmetic.
TEST(RootPowers, TermsInDoubtAreSettledByTheExtendedEvaluation) {
  enum Term { kA, kC, kR1 };
  struct Case {
    std::uint32_t beta, reynolds, cd;
    Term term;
    bool direct_rounding_differs;
    double iso_beta, iso_reynolds;  // NaN: no ISO equation before
    const char* why;
  };
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0x3F206672, 0x4AB94908, 0x3F1ACC24, kA, false, kNone, kNone, "A near a tie"},
      {0x3F2C909F, 0x46733416, 0x3F216017, kA, false, kNone, kNone, "A near a tie, low R"},
      {0x3F0E614C, 0x47CDC0E4, 0x3F1BDAF9, kA, true, kNone, kNone, "A across a tie"},
      {0x3F2863C8, 0x48A0525A, 0x3F1BE2D5, kA, true, kNone, kNone, "A across a tie, higher beta"},
      {0x3EF6E029, 0x48B63FE5, 0x3F1A7E7E, kC, false, kNone, kNone, "C near a tie"},
      {0x3E9E34BB, 0x48882D91, 0x3F194702, kC, false, kNone, kNone, "C near a tie, lower beta"},
      {0x3EB699F1, 0x49AA182F, 0x3F196369, kR1, false, kNone, kNone, "R1 near a tie"},
      {0x3EC5A29B, 0x47182223, 0x3F1A7450, kR1, false, kNone, kNone, "R1 near a tie, low R"},
      {0x3EAEA952, 0x472296D4, 0x3F1A0015, kR1, true, kNone, kNone, "R1 across a tie"},
      {0x3E603D2B, 0x493C9964, 0x3F18D8DC, kR1, true, kNone, kNone, "R1 across a tie, low beta"},
      {0x3F326025, 0x492FD805, 0x3F1B4844, kA, false, 0x1.64c0495313289p-1, 0x1.5fb009a25c9efp+19,
       "A near a tie, from the ISO roots"},
      {0x3E040EDF, 0x489A4798, 0x3F18B30F, kA, true, 0x1.081dbe579f8b3p-3, 0x1.348f3036b0636p+18,
       "A across a tie, from the ISO roots"},
      {0x3F2E15CC, 0x4A2FF772, 0x3F1ACDA1, kA, true, 0x1.5c2b97c4203ecp-1, 0x1.5feee45b6d76cp+21,
       "A across a tie, higher R, from the ISO roots"},
      {0x3E95F399, 0x46C8381C, 0x3F19E108, kC, false, 0x1.2be731c9c66edp-2, 0x1.907037c137d6bp+14,
       "C near a tie, from the ISO roots"},
      {0x3F03112E, 0x49446884, 0x3F1A936C, kC, true, 0x1.06225c3cb9aedp-1, 0x1.88d107e1a29c2p+19,
       "C across a tie, from the ISO roots"},
      {0x3F2869D0, 0x466ECFE0, 0x3F210B54, kR1, false, 0x1.50d3a038a3eb2p-1, 0x1.dd9fc070e3f23p+13,
       "R1 near a tie, from the ISO roots"},
      {0x3EC8B6B6, 0x4916BCE9, 0x3F19ADE5, kR1, true, 0x1.916d6c9ec35cfp-2, 0x1.2d79d1e995ad9p+19,
       "R1 across a tie, from the ISO roots"},
      {0x3ED9B65A, 0x4A4F6D03, 0x3F19C0C4, kR1, true, 0x1.b36cb4cbe5e4cp-2, 0x1.9eda05bbc3a3cp+21,
       "R1 across a tie, higher R, from the ISO roots"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const float beta = std::bit_cast<float>(c.beta);
    const float re = std::bit_cast<float>(c.reynolds);
    const bool from_iso = !std::isnan(c.iso_beta);
    form_roots_afresh();
    if (from_iso) {
      double cd_iso = 0;
      ASSERT_TRUE(compute_iso2003(c.iso_reynolds, c.iso_beta, 4.0, cd_iso));
      detail::Root unused_root;
      ASSERT_TRUE(detail::beta_root_from_kept(beta, unused_root));
      ASSERT_TRUE(detail::reynolds_root_from_kept(re, unused_root));
    }
    const BetaPowers b = beta_powers(beta);
    const ReynoldsPowers r = reynolds_powers(re);
    double in_double = 0;
    long double extended = 0;
    switch (c.term) {
      case kA:
        in_double = power_a(b, r);
        extended = ExtendedFunctions::power((ext(beta) / re) * 19000.0f, k0_8);
        break;
      case kC:
        in_double = power_c(r);
        extended = ExtendedFunctions::power(ext(1000000.0f) / re, k0_35);
        break;
      case kR1:
        in_double = power_r1(b, r) * static_cast<double>(0.000511f);
        extended = ExtendedFunctions::power((ext(beta) / re) * 1000000.0f, k0_7) * 0.000511f;
        break;
    }
    float unused;
    EXPECT_FALSE(rounds_surely(in_double, unused)) << "the case no longer reaches the fallback";
    EXPECT_EQ(to_single(in_double) != to_single(extended), c.direct_rounding_differs);
    EXPECT_EQ(
        std::bit_cast<std::uint32_t>(to_single_term(in_double, [&](auto) { return extended; })),
        std::bit_cast<std::uint32_t>(to_single(extended)));
    float cd = 0;
    std::int16_t status = -1;
    compute_api1990(1, re, beta, 4.0f, cd, status);
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(cd), c.cd)
        << std::hex << std::bit_cast<std::uint32_t>(cd);
  }
}

}  // namespace

}  // namespace korvin
