#include "table/shortest_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

std::string shortest(float v) {
  char buf[kMaxShortestFloatLength];
  return std::string(buf, put_shortest(buf, v));
}

std::string standard(float v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

TEST(PutShortest, Examples) {
  struct Case {
    float v;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {0.35f, "0.35", "fixed below 1"},
      {2e5f, "2e+05", "scientific is shorter"},
      {10000.0f, "10000", "fixed wins a tie of lengths"},
      {4395060.0f, "4395060", "fixed integer"},
      {5.97708f, "5.97708", "point inside the digits"},
      {-0.090294436f, "-0.090294436", "negative, nine digits"},
      {0.5998782f, "0.5998782", "a Cd"},
      {-0.0f, "-0", "negative zero"},
      {0.0f, "0", "zero"},
      {33554472.0f, "33554472", "an integer above 2^24 is written as itself"},
      {1e-45f, "1e-45", "the smallest subnormal"},
      {1.17549435e-38f, "1.1754944e-38", "the smallest normal"},
      {FLT_MAX, "3.4028235e+38", "the largest single"},
      {-1.17549435e-38f, "-1.1754944e-38", "the longest texts"},
      {std::numeric_limits<float>::infinity(), "inf", "infinity"},
      {-std::numeric_limits<float>::infinity(), "-inf", "negative infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(shortest(c.v), c.expected);
    EXPECT_EQ(shortest(c.v), standard(c.v));
  }
  EXPECT_EQ(shortest(std::numeric_limits<float>::quiet_NaN()),
            standard(std::numeric_limits<float>::quiet_NaN()));
}

// Every exponent with the significands at the edges of its binade (the ends
// of the rounding interval move there), then a sweep over all bit patterns
// with a stride prime to every power of two. All 2^32 patterns agreed when the
// writer was made; this keeps the check fast.
TEST(PutShortest, SameTextAsToChars) {
  for (std::uint32_t field = 0; field < 255; ++field) {
    for (std::uint32_t fraction : {0u, 1u, 2u, 3u, 0x400000u, 0x7FFFFEu, 0x7FFFFFu, 0x2AAAAAu}) {
      for (std::uint32_t sign : {0u, 1u}) {
        const float v = std::bit_cast<float>(sign << 31 | field << 23 | fraction);
        ASSERT_EQ(shortest(v), standard(v)) << std::hex << std::bit_cast<std::uint32_t>(v);
      }
    }
  }
  for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 4099) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    ASSERT_EQ(shortest(v), standard(v)) << std::hex << bits;
  }
}

// Decimals of up to 6 significant digits are the shortest of their single:
// written from their digits they give the text of the single itself.
TEST(PutShortestDecimal, SameTextAsTheSingle) {
  for (std::uint32_t digits = 1; digits <= 999999; digits += 97) {
    if (digits % 10 == 0) continue;
    for (int exponent = -43; exponent <= 7; ++exponent) {
      const std::string text = std::to_string(digits) + "e" + std::to_string(exponent);
      float v = 0;
      std::from_chars(text.data(), text.data() + text.size(), v);
      if (!(std::fabs(v) >= FLT_MIN && std::fabs(v) < 16777216.0f)) continue;
      for (bool negative : {false, true}) {
        char buf[kMaxShortestFloatLength];
        const std::string written(buf, put_shortest_decimal(buf, negative, digits, exponent));
        ASSERT_EQ(written, shortest(negative ? -v : v)) << text;
      }
    }
  }
}

}  // namespace
