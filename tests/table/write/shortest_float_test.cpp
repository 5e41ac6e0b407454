// The shortest text of a single, also from digits already known.

#include "table/write/shortest_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace korvin {
namespace {

std::string shortest(float v) {
  char buf[kMaxShortestFloatLength];
  return std::string(buf, put_shortest(buf, v));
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
}  // namespace korvin
