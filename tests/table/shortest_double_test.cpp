/*
 * Holds the text that put_shortest writes for a double to that of std::to_chars, which without a
 * format gives the shortest text that reads back as the same value and takes fixed notation when
 * it is as short as scientific. A table of named cases pins single texts; the second test then
 * compares shortest with expected over chosen edges and random values, where no text is written
 * out by hand.
 */
#include "table/shortest_double.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

std::string shortest(double v) {
  // The buffer is exactly the declared maximum, so the longest text, sign and exponent included,
  // has to fit in it.
  char buf[kMaxShortestDoubleLength];
  return std::string(buf, put_shortest(buf, v));
}

std::string expected(double v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

TEST(ShortestDouble, Examples) {
  struct Case {
    double v;
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {0.1 + 0.2, "0.30000000000000004", "seventeen digits"},
      {0.6, "0.6", "one digit"},
      {2e5, "2e+05", "scientific is shorter"},
      {123456, "123456", "fixed on a tie of lengths"},
      {1e-4, "1e-04", "the lowest magnitude of the short road"},
      {0.00012, "0.00012", "fixed, as long as scientific"},
      {-1.5, "-1.5", "sign"},
      {-0.0, "-0", "negative zero, the general road"},
      {DBL_MAX, "1.7976931348623157e+308", "the largest double"},
      {4.9406564584124654e-324, "5e-324", "the smallest subnormal"},
      {999999999999999.9, "999999999999999.9", "just below 1e15"},
      {0.5998912652408274, "0.5998912652408274", "an ISO Cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(shortest(c.v), c.text);
  }
}

// Against to_chars: powers of two (a quarter unit below them), powers of ten,
// their neighbours, and random doubles over the short road and beyond it.
TEST(ShortestDouble, AsToChars) {
  std::vector<double> values;
  for (int e = -20; e <= 55; ++e) {
    const double p = std::ldexp(1.0, e);
    values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300)});
  }
  for (int e = -6; e <= 16; ++e) {
    const double p = std::pow(10.0, e);
    values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300)});
  }
  for (const double v : values) {
    SCOPED_TRACE(v);
    ASSERT_EQ(shortest(v), expected(v));
    ASSERT_EQ(shortest(-v), expected(-v));
  }
  std::mt19937_64 random(2003);
  std::uniform_real_distribution<double> magnitude(-6, 16);
  for (int i = 0; i < 2000000; ++i) {
    // Drawing the exponent evenly gives each decade from 1e-6 to 1e16 an equal share; drawing the
    // value evenly would put about nine in ten above 1e15.
    const double v = std::pow(10.0, magnitude(random));
    ASSERT_EQ(shortest(v), expected(v)) << std::hexfloat << v;
  }
  for (int i = 0; i < 1000000; ++i) {
    const double v = std::bit_cast<double>(random());
    // An exponent field of all ones, one pattern in 2048, is an infinity or a NaN and is passed
    // over.
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(shortest(v), expected(v)) << std::hexfloat << v;
  }
  // Short decimals, where several shortest candidates and ties are likeliest.
  for (int i = 0; i < 1000000; ++i) {
    const double v = static_cast<double>(random() % 100000000) * std::pow(10.0, -(random() % 12));
    ASSERT_EQ(shortest(v), expected(v)) << std::hexfloat << v;
  }
}

}  // namespace
