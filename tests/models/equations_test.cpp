/*
 * Checks the discharge coefficients of the three models, the residuals between them and the status
 * codes against stored results. Cds are compared as five-decimal text and, in some rows, also bit
 * for bit; residuals are compared as two-decimal text. The status and overflow tests then move the
 * inputs to and past their limits, where a refused call must return Cds of zero and an accepted
 * one finite values. Both model routines hand back their results through reference arguments, so
 * the tests fill these beforehand, with impossible values or with a good call, wherever an
 * untouched result could pass unnoticed.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "models/api1985_asme1984.h"
#include "models/api1990.h"
#include "models/numeric.h"

namespace korvin {

namespace {

// The text that the mask "##.#####" shows: the stored single rounded half
// away from zero at the fifth decimal. Exact: a single times 100000 needs at
// most 41 bits, and long double holds 64.
std::string five_decimals(float v) {
  // The sign is dropped before rounding, so adding a half and taking the floor rounds away from
  // zero on both sides. For -784004.125 this gives 78400412500 units.
  const long double units = std::floor(std::fabs(ext(v) * 100000.0L) + 0.5L);
  // That count does not fit 32 bits. The 64-bit integer holds it for magnitudes up to about
  // 9.2e13, far beyond the finite Cds compared here.
  const auto n = static_cast<long long>(units);
  char text[48];
  // The count is split into whole part and decimals, 78400412500 into 784004 and 12500, and the
  // decimals are padded with zeros to five places. The minus sign is left out when the value
  // rounds to zero, so -0.000001 gives 0.00000.
  std::snprintf(text, sizeof text, "%s%lld.%05lld", v < 0 && n != 0 ? "-" : "", n / 100000,
                n % 100000);
  return text;
}

// The same rounding in hundredths, for the residuals: -0.0176 becomes 2 units and prints as -0.02,
// while -0.004 prints as 0.00 without a sign.
std::string two_decimals(float v) {
  const long double units = std::floor(std::fabs(ext(v) * 100.0L) + 0.5L);
  const auto n = static_cast<long long>(units);
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", v < 0 && n != 0 ? "-" : "", n / 100, n % 100);
  return text;
}

// Marks a table row that is checked by its text alone. It is also the pattern of +0.0, so a Cd of
// zero could not be pinned this way.
constexpr std::uint32_t kNoPattern = 0;

// Comparing bits is stricter than comparing floats: +0.0 and -0.0 are equal as floats but have
// different patterns, so a test for pattern 0 accepts +0.0 alone.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Tests the helper that the Cd tables below rely on. A value that looks like a tie need not be
// one: 0.000005 is stored slightly below the half unit and so rounds down.
TEST(FiveDecimals, RoundsTheStoredValueHalfAwayFromZero) {
  EXPECT_EQ(five_decimals(0.599878f), "0.59988");
  EXPECT_EQ(five_decimals(0.125f), "0.12500");
  EXPECT_EQ(five_decimals(0.000005f), "0.00000");  // stored as 4.9999999e-06
  EXPECT_EQ(five_decimals(0.0000049f), "0.00000");
  EXPECT_EQ(five_decimals(-784004.125f), "-784004.12500");
}

TEST(Api1990, EdgeCases) {
  struct Case {
    // The table lists beta, D, R, whereas the routine takes R, beta, D; the call below reorders
    // them by name.
    float beta, diameter, reynolds;
    const char* cd;
    std::uint32_t pattern;
    const char* why;
  };
  const Case cases[] = {
      {0.35f, 4.00001f, 200000.0f, "0.59988", 0x3F19919E, "start-up inputs"},
      {0.55f, 1.939f, 2500000.0f, "0.60506", 0x3F1AE536, "help-page examples"},
      {0.5f, 2.0f, 10000.0f, "0.61827", kNoPattern, "mid-range"},
      {0.75f, 8.0f, 500000.0f, "0.60109", kNoPattern, "large beta and D"},
      {0.6f, 0.5f, 10000.0f, "0.63854", 0x3F23773E, "small D"},
      {0.7f, 2.8f, 30000.0f, "0.62472", kNoPattern, "M1 is 0 from D = 2.8 on"},
      {0.35f, 4.0f, 100.0f, "0.81737", kNoPattern, "lowest accepted R"},
      {0.001f, 4.0f, 100000.0f, "0.59612", kNoPattern, "lowest accepted beta"},
      {0.999f, 4.0f, 100000.0f, "19.73803", kNoPattern, "highest accepted beta"},
      {0.35f, 0.1f, 100000.0f, "0.65767", kNoPattern, "lowest accepted D"},
      {0.55f, 4.00001f, 200000.0f, "0.60701", kNoPattern, "b.55 typed after start-up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Neither value is expected in any row, so a routine that left its outputs untouched would
    // fail.
    float cd = -1;
    std::int16_t status = -1;
    compute_api1990(1, c.reynolds, c.beta, c.diameter, cd, status);
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_EQ(five_decimals(cd), c.cd);
    // The pattern catches changes that the text hides: a step of the last bit near 0.6 is about
    // 6e-8, far below the fifth decimal.
    if (c.pattern != kNoPattern) {
      EXPECT_EQ(bits(cd), c.pattern) << std::hex << bits(cd);
    }
  }
}

// One call gives both Cds under one status, so each row checks the two equations at the same
// inputs.
TEST(Api1985Asme1984, EdgeCases) {
  struct Case {
    float beta, diameter, reynolds;
    const char* cd1985;
    const char* cd1984;
    std::uint32_t pattern1985, pattern1984;
    const char* why;
  };
  // The rows with D 2.3 and 2.31 stand on either side of 0.09 / 0.039, about 2.308, where the cap
  // on F1 sets in. The rows at the lowest R and at both ends of beta show that the limits
  // themselves are accepted.
  const Case cases[] = {
      {0.35f, 4.00001f, 200000.0f, "0.59949", "0.59998", 0x3F197837, 0x3F19988D, "start-up inputs"},
      {0.55f, 1.939f, 2500000.0f, "0.60683", "0.60461", kNoPattern, kNoPattern,
       "help-page examples"},
      {0.5f, 2.0f, 10000.0f, "0.61804", "0.61916", kNoPattern, kNoPattern, "F1 capped at 0.039"},
      {0.75f, 8.0f, 500000.0f, "0.59834", "0.60034", kNoPattern, kNoPattern, "T3 above 0"},
      {0.6f, 0.5f, 10000.0f, "0.63031", "0.62030", 0x3F215BAE, 0x3F1ECC34,
       "negative fifth power in K2"},
      {0.45f, 2.3f, 100000.0f, "0.60393", "0.60397", kNoPattern, kNoPattern,
       "F1 capped: 0.09 x L1 just above 0.039"},
      {0.45f, 2.31f, 100000.0f, "0.60392", "0.60398", kNoPattern, kNoPattern, "F1 not capped"},
      {0.35f, 4.0f, 100.0f, "1.38415", "0.80945", kNoPattern, kNoPattern, "lowest accepted R"},
      {0.999f, 4.0f, 100000.0f, "0.08698", "6.06342", kNoPattern, kNoPattern,
       "highest accepted beta"},
      {0.001f, 4.0f, 100000.0f, "0.61457", "0.59590", kNoPattern, kNoPattern,
       "lowest accepted beta"},
      {0.55f, 4.00001f, 200000.0f, "0.60596", "0.60629", kNoPattern, kNoPattern,
       "b.55 typed after start-up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    float cd1985 = -1, cd1984 = -1;
    std::int16_t status = -1;
    compute_api1985_asme1984(1, c.reynolds, c.beta, c.diameter, cd1985, cd1984, status);
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_EQ(five_decimals(cd1985), c.cd1985);
    EXPECT_EQ(five_decimals(cd1984), c.cd1984);
    // Each Cd has its own pattern, so a row can pin one of them and leave the other to its text.
    if (c.pattern1985 != kNoPattern) {
      EXPECT_EQ(bits(cd1985), c.pattern1985) << std::hex << bits(cd1985);
    }
    if (c.pattern1984 != kNoPattern) {
      EXPECT_EQ(bits(cd1984), c.pattern1984) << std::hex << bits(cd1984);
    }
  }
}

// At the smallest accepted D the status is still STATUS_OK although the 1985 Cd is about -784004.
// The status tells whether the inputs were accepted, not whether the result is physically
// plausible.
TEST(Api1985Asme1984, SmallDiameterDrivesThe1985CdFarFromPhysical) {
  float cd1985, cd1984;
  std::int16_t status;
  compute_api1985_asme1984(1, 100000.0f, 0.35f, 0.1f, cd1985, cd1984, status);
  EXPECT_EQ(status, STATUS_OK);
  // Compared as a whole number, since neighbouring singles of this size are already 0.0625 apart.
  EXPECT_EQ(std::lround(cd1985), -784004);
}

// The worked command cycles: M follows the API 1990 Cd, and the residuals are
// shown to two decimals.
TEST(Residuals, WorkedCycles) {
  struct Case {
    float beta, diameter, reynolds;
    const char* residual1985;
    const char* residual1984;
    const char* why;
  };
  // At the start-up values the Cds 0.59988 and 0.59949 give a residual of about 0.0646 percent,
  // shown as 0.06. A Cd above the measured one gives a negative residual, as with -0.02 for 1984.
  const Case cases[] = {
      {0.55f, 4.00001f, 200000.0f, "0.17", "0.12", "b.55 after start-up"},
      {0.55f, 1.939f, 2500000.0f, "-0.29", "0.07", "then d1.939 and r2.5e6"},
      {0.35f, 4.00001f, 200000.0f, "0.06", "-0.02", "start-up values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    float cd1990, cd1985, cd1984;
    std::int16_t status1990, status1985;
    compute_api1985_asme1984(1, c.reynolds, c.beta, c.diameter, cd1985, cd1984, status1985);
    compute_api1990(1, c.reynolds, c.beta, c.diameter, cd1990, status1990);
    float r1990 = -99, r1985 = -99, r1984 = -99;
    // The API 1990 Cd stands in as the measured value, the first argument. ASSERT ends the test if
    // a residual is refused, because the comparisons below need all three.
    ASSERT_TRUE(compute_residual(cd1990, cd1990, r1990));
    ASSERT_TRUE(compute_residual(cd1990, cd1985, r1985));
    ASSERT_TRUE(compute_residual(cd1990, cd1984, r1984));
    // Exact, with no rounding: both arguments were the same single.
    EXPECT_EQ(r1990, 0.0f);
    EXPECT_EQ(two_decimals(r1985), c.residual1985);
    EXPECT_EQ(two_decimals(r1984), c.residual1984);
  }
}

// The neighbouring single on either side. Below 100 that is about 99.9999924, so refusing it while
// 100 itself is accepted fixes the limit to the last bit.
float below(float v) { return std::nextafter(v, -std::numeric_limits<float>::infinity()); }
float above(float v) { return std::nextafter(v, std::numeric_limits<float>::infinity()); }

// Pins which code is reported when several inputs are bad. A low R wins over everything else; of
// the remaining checks the later one wins, in the order tap code, beta, D. So tap code 0 with beta
// 1.2 reports beta, and beta 1.2 with D 0.05 reports D. New checks must keep this order.
TEST(Status, ChecksInTheirOrder) {
  // Comparisons with NaN are false, so a check written as "below the limit" would let it through.
  // The last three rows require each input check to refuse it.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::int16_t tap_code;
    float reynolds, beta, diameter;
    // Two expected codes, because the routines accept different taps: 1, 2 and 3 for API 1990, but
    // 1 and 4 for the 1985 routine.
    std::int16_t status1990, status1985;
    const char* why;
  };
  const Case cases[] = {
      {1, 99.99f, 0.5f, 2.0f, STATUS_LOW_REYNOLDS, STATUS_LOW_REYNOLDS, "R below 100"},
      {1, below(100.0f), 0.5f, 2.0f, STATUS_LOW_REYNOLDS, STATUS_LOW_REYNOLDS,
       "R one step below the limit"},
      {1, 50.0f, 1.2f, 0.05f, STATUS_LOW_REYNOLDS, STATUS_LOW_REYNOLDS, "low R before beta and D"},
      {0, 50.0f, 0.5f, 2.0f, STATUS_LOW_REYNOLDS, STATUS_LOW_REYNOLDS, "low R before the tap"},
      {1, 1e5f, 0.0009f, 2.0f, STATUS_BETA_RANGE, STATUS_BETA_RANGE, "beta below 0.001"},
      {1, 1e5f, below(0.001f), 2.0f, STATUS_BETA_RANGE, STATUS_BETA_RANGE,
       "beta one step below 0.001"},
      {1, 1e5f, 1.0f, 2.0f, STATUS_BETA_RANGE, STATUS_BETA_RANGE, "beta 1"},
      {1, 1e5f, above(0.999f), 2.0f, STATUS_BETA_RANGE, STATUS_BETA_RANGE,
       "beta one step above 0.999"},
      {1, 1e5f, 0.5f, 0.09f, STATUS_SMALL_DIAMETER, STATUS_SMALL_DIAMETER, "D below 0.1"},
      {1, 1e5f, 0.5f, below(0.1f), STATUS_SMALL_DIAMETER, STATUS_SMALL_DIAMETER,
       "D one step below 0.1"},
      {1, 1e5f, 1.2f, 0.05f, STATUS_SMALL_DIAMETER, STATUS_SMALL_DIAMETER,
       "the D check comes after the beta check"},
      {0, 1e5f, 0.5f, 2.0f, STATUS_BAD_TAP, STATUS_BAD_TAP, "tap code 0"},
      {-1, 1e5f, 0.5f, 2.0f, STATUS_BAD_TAP, STATUS_BAD_TAP, "negative tap code"},
      {2, 1e5f, 0.5f, 2.0f, STATUS_OK, STATUS_BAD_TAP, "tap code 2: API 1990 only"},
      {3, 1e5f, 0.5f, 2.0f, STATUS_OK, STATUS_BAD_TAP, "tap code 3: API 1990 only"},
      {4, 1e5f, 0.5f, 2.0f, STATUS_BAD_TAP, STATUS_OK, "tap code 4: API 1985 only"},
      {0, 1e5f, 1.2f, 2.0f, STATUS_BETA_RANGE, STATUS_BETA_RANGE,
       "the beta check comes after the tap check"},
      {0, 1e5f, 0.5f, 0.05f, STATUS_SMALL_DIAMETER, STATUS_SMALL_DIAMETER,
       "the D check comes after the tap check"},
      {5, 1e5f, 0.5f, 0.05f, STATUS_BAD_TAP, STATUS_BAD_TAP, "no D check from tap code 3 on"},
      {3, 1e5f, 0.5f, 0.05f, STATUS_OK, STATUS_BAD_TAP, "tap code 3 has no lower D limit"},
      {4, 1e5f, 0.5f, 0.05f, STATUS_BAD_TAP, STATUS_OK, "tap code 4 has no lower D limit"},
      {3, 1e5f, 0.5f, 0.0f, STATUS_OVERFLOW, STATUS_BAD_TAP, "tap code 3 with D 0: 1 / D"},
      {3, 1e5f, 0.5f, -1.0f, STATUS_OVERFLOW, STATUS_BAD_TAP, "tap code 3 with a negative D"},
      {4, 1e5f, 0.5f, 0.0f, STATUS_BAD_TAP, STATUS_OVERFLOW, "tap code 4 with D 0: 1 / D"},
      {4, 1e5f, 0.5f, -1.0f, STATUS_BAD_TAP, STATUS_OVERFLOW, "tap code 4 with a negative D"},
      {1, kNaN, 0.5f, 2.0f, STATUS_LOW_REYNOLDS, STATUS_LOW_REYNOLDS, "R not a number"},
      {1, 1e5f, kNaN, 2.0f, STATUS_BETA_RANGE, STATUS_BETA_RANGE, "beta not a number"},
      {1, 1e5f, 0.5f, kNaN, STATUS_SMALL_DIAMETER, STATUS_SMALL_DIAMETER, "D not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A good call first, so that a rejection must also overwrite earlier results.
    float cd1990, cd1985, cd1984;
    std::int16_t status1990, status1985;
    compute_api1990(1, 1e5f, 0.6f, 3.0f, cd1990, status1990);
    compute_api1985_asme1984(1, 1e5f, 0.6f, 3.0f, cd1985, cd1984, status1985);
    compute_api1990(c.tap_code, c.reynolds, c.beta, c.diameter, cd1990, status1990);
    compute_api1985_asme1984(c.tap_code, c.reynolds, c.beta, c.diameter, cd1985, cd1984,
                             status1985);
    EXPECT_EQ(status1990, c.status1990);
    EXPECT_EQ(status1985, c.status1985);
    // A status above 100 counts as a refusal, and the Cd must then be exactly +0.0, not merely
    // something small.
    if (status1990 > 100) {
      EXPECT_EQ(bits(cd1990), 0u);
    } else {
      EXPECT_TRUE(std::isfinite(cd1990));
      // Tells a computed Cd from one that was only cleared.
      EXPECT_NE(cd1990, 0.0f);
    }
    if (status1985 > 100) {
      EXPECT_EQ(bits(cd1985), 0u);
      EXPECT_EQ(bits(cd1984), 0u);
    } else {
      EXPECT_TRUE(std::isfinite(cd1985));
      EXPECT_TRUE(std::isfinite(cd1984));
    }
  }
}

// A D so large that E leaves the single range is refused with both Cds 0; the
// API 1990 equation has no such term and goes on.
TEST(Overflow, OfEIsRefused) {
  struct Case {
    float beta, diameter;
    std::int16_t status1985;
    const char* why;
  };
  // With beta 0.999 the limit lies between 5e35 and 5.5e35, well below the largest single of about
  // 3.4e38. With beta 0.001 even that largest D passes, so the refusal depends on beta and D
  // together and cannot be replaced by a fixed limit on D.
  const Case cases[] = {
      {0.999f, 5e35f, STATUS_OK, "E still a single"},
      {0.999f, 5.5e35f, STATUS_OVERFLOW, "E just beyond the single range"},
      {0.999f, FLT_MAX, STATUS_OVERFLOW, "the largest single"},
      {0.999f, std::numeric_limits<float>::infinity(), STATUS_OVERFLOW, "an infinite D"},
      {0.001f, FLT_MAX, STATUS_OK, "with a small beta E stays a single"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    float cd1990 = -1, cd1985 = -1, cd1984 = -1;
    std::int16_t status1990 = -1, status1985 = -1;
    compute_api1985_asme1984(1, 1e5f, c.beta, c.diameter, cd1985, cd1984, status1985);
    compute_api1990(1, 1e5f, c.beta, c.diameter, cd1990, status1990);
    EXPECT_EQ(status1985, c.status1985);
    EXPECT_EQ(status1990, STATUS_OK);
    // This holds for the infinite D as well.
    EXPECT_TRUE(std::isfinite(cd1990));
    if (c.status1985 == STATUS_OK) {
      EXPECT_TRUE(std::isfinite(cd1985));
      EXPECT_TRUE(std::isfinite(cd1984));
    } else {
      EXPECT_EQ(bits(cd1985), 0u);
      EXPECT_EQ(bits(cd1984), 0u);
    }
  }
}

// Over the whole accepted range, limits included, no result is infinite or
// not a number, and only a D beyond about 5e35 is refused.
TEST(Overflow, NoInfinityOrNaNOverTheAcceptedRange) {
  // Both accepted limits are in the list, and the values lie closer together towards 0.999, the
  // end where the overflow test above finds refusals.
  std::vector<float> betas = {0.001f, 0.0011f, 0.005f, 0.01f, 0.05f, 0.07f,  0.1f,   0.2f,  0.3f,
                              0.35f,  0.4f,    0.5f,   0.55f, 0.6f,  0.65f,  0.7f,   0.75f, 0.8f,
                              0.85f,  0.9f,    0.95f,  0.98f, 0.99f, 0.995f, 0.998f, 0.999f};
  std::vector<float> diameters;
  // Steps by a constant factor cover the range from 0.1 to the largest single in 142 values. The
  // long double loop variable can step past FLT_MAX without becoming infinite, which ends the
  // loop.
  for (long double d = 0.1L; d < FLT_MAX; d *= 1.9L) diameters.push_back(static_cast<float>(d));
  diameters.push_back(FLT_MAX);
  std::vector<float> reynolds;
  for (long double r = 100.0L; r < FLT_MAX; r *= 30.0L) reynolds.push_back(static_cast<float>(r));
  reynolds.push_back(FLT_MAX);
  // An infinite R is not refused: both routines must accept it and still give finite Cds.
  reynolds.push_back(std::numeric_limits<float>::infinity());
  long long bad = 0;
  for (float beta : betas) {
    for (float d : diameters) {
      for (float r : reynolds) {
        float cd1990, cd1985, cd1984;
        std::int16_t status1990, status1985;
        compute_api1990(1, r, beta, d, cd1990, status1990);
        compute_api1985_asme1984(1, r, beta, d, cd1985, cd1984, status1985);
        const bool ok1990 = status1990 == STATUS_OK && std::isfinite(cd1990);
        // The 1985 routine has two right outcomes: finite Cds, or an overflow with both Cds zero.
        // The second counts only for D above 1e35, somewhat below the 5e35 that still passes at
        // beta 0.999, so a refusal at an ordinary D is a failure.
        const bool ok1985 =
            (status1985 == STATUS_OK && std::isfinite(cd1985) && std::isfinite(cd1984)) ||
            (status1985 == STATUS_OVERFLOW && d > 1e35f && cd1985 == 0 && cd1984 == 0);
        if (!ok1990 || !ok1985) {
          ADD_FAILURE() << "beta " << beta << " D " << d << " R " << r << ": " << status1990 << " "
                        << cd1990 << ", " << status1985 << " " << cd1985 << " " << cd1984;
          // Stops at the eleventh failure, since the three loops make about 100,000 combinations
          // and a general fault would flood the output.
          if (++bad > 10) return;
        }
      }
    }
  }
}

}  // namespace

}  // namespace korvin
