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
#include <vector>

namespace korvin {
namespace {

template <class Real>
std::string shortest(Real v) {
  char buf[kShortestRoom];
  return std::string(buf, put_shortest(buf, v));
}

template <class Real>
std::string standard_text(Real v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The values where the layout changes: both signs, zero, the ends of the
// range and of the normal range, every power of ten, and whole numbers around
// the point where the shortest digits stop being the exact digits (2^24 for a
// single, 2^53 for a double) and where fixed gives way to scientific.
template <class Real>
std::vector<Real> edge_values() {
  using limits = std::numeric_limits<Real>;
  std::vector<Real> v = {0,
                         limits::denorm_min(),
                         limits::min(),
                         std::nextafter(limits::min(), Real(0)),
                         limits::max(),
                         limits::epsilon(),
                         Real(0.35),
                         Real(0.6013562559547233),
                         Real(4395060),
                         Real(2e5),
                         Real(123456789012345680.0),
                         Real(0.00012345),
                         Real(0.0001),
                         Real(0.001234)};
  for (int e = limits::min_exponent10 - 10; e <= limits::max_exponent10; ++e) {
    const std::string text = "1e" + std::to_string(e);
    Real p = 0;
    std::from_chars(text.data(), text.data() + text.size(), p);
    v.push_back(p);
    v.push_back(std::nextafter(p, Real(0)));
    v.push_back(std::nextafter(p, limits::infinity()));
  }
  for (const double whole : {16777216.0, 9007199254740992.0}) {
    for (double k = -40; k <= 40; ++k) v.push_back(static_cast<Real>(whole + k * (whole / 1e6)));
  }
  for (std::uint64_t n = 1; n < (std::uint64_t{1} << 62); n = n * 3 + 1) {
    v.push_back(static_cast<Real>(n));
  }
  const std::size_t count = v.size();
  for (std::size_t i = 0; i < count; ++i) v.push_back(-v[i]);
  return v;
}

// A small fixed generator, so that every run checks the same values.
std::uint64_t next_random(std::uint64_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return state;
}

TEST(PutShortest, SameTextAsToCharsAtTheEdges) {
  for (const float v : edge_values<float>()) ASSERT_EQ(shortest(v), standard_text(v)) << v;
  for (const double v : edge_values<double>()) ASSERT_EQ(shortest(v), standard_text(v)) << v;
}

// A stride through every bit pattern of a single (one in 1021), and random
// bit patterns of a double: every exponent, every digit count.
TEST(PutShortest, SameTextAsToCharsOverTheWholeRange) {
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 1021) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(shortest(v), standard_text(v)) << bits;
  }
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  for (int i = 0; i < 2000000; ++i) {
    const double v = std::bit_cast<double>(next_random(state));
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(shortest(v), standard_text(v)) << std::bit_cast<std::uint64_t>(v);
  }
}

// The reals of the output: Cds near 0.6 and residuals of a few percent, in
// single and double precision, as the equations give them.
TEST(PutShortest, SameTextAsToCharsForCdsAndResiduals) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 1000000; ++i) {
    const double u = static_cast<double>(next_random(state) >> 11) / 9007199254740992.0;
    const double v = i % 2 == 0 ? 0.55 + 0.1 * u : 20 * u - 10;
    ASSERT_EQ(shortest(v), standard_text(v)) << v;
    ASSERT_EQ(shortest(static_cast<float>(v)), standard_text(static_cast<float>(v))) << v;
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
        char buf[kShortestRoom];
        const std::string written(buf, put_shortest_decimal(buf, negative, digits, exponent));
        ASSERT_EQ(written, shortest(negative ? -v : v)) << text;
      }
    }
  }
}

// Digits of every count from 1 to 9, the first and last digits at their
// extremes (each pair of the layout once 00 and once 99), at every exponent
// from scientific with a negative exponent through fixed to whole numbers:
// the same text as the double of the decimal, whose shortest digits are those
// digits.
TEST(PutShortestDecimal, EveryDigitCountAsTheDouble) {
  const std::uint32_t kDigits[] = {1,         9,         11,        99,        101,
                                   999,       1001,      9999,      10001,     99999,
                                   100001,    999999,    1000001,   9999999,   10000001,
                                   99999999,  100000001, 999999999, 123456789, 987654321,
                                   909090909, 190909091, 500000001, 100000009, 999999991};
  for (const std::uint32_t digits : kDigits) {
    for (int exponent = -40; exponent <= 6; ++exponent) {
      const std::string text = std::to_string(digits) + "e" + std::to_string(exponent);
      double v = 0;
      std::from_chars(text.data(), text.data() + text.size(), v);
      char buf[kShortestRoom];
      const std::string written(buf, put_shortest_decimal(buf, false, digits, exponent));
      ASSERT_EQ(written, standard_text(v)) << text;
    }
  }
}

// Every uncertainty of the ISO equation (up to about 2.1 %), and beyond: the
// text from whole ten-thousandths is that of the rounded double.
TEST(PutTenThousandths, SameTextAsTheRoundedDouble) {
  std::uint64_t state = 0x853C49E6748FEA9Bull;
  std::vector<double> values = {0,    -0.0,      0.55, 0.5,         0.7 - 0.15,  1.667 * 0.75 - 0.5,
                                1e-5, 4.9999e-5, 5e-5, 99999.99994, 99999.99996, 1e6,
                                -0.3};
  for (int units = 0; units <= 30000; ++units) values.push_back(units / 10000.0);
  for (int i = 0; i < 200000; ++i) {
    const double u = static_cast<double>(next_random(state) >> 11) / 9007199254740992.0;
    values.push_back(i % 2 == 0 ? 3 * u : 1e5 * u);
  }
  for (const double v : values) {
    char buf[kShortestRoom];
    const std::string written(buf, put_ten_thousandths(buf, v));
    ASSERT_EQ(written, standard_text(std::round(v * 10000) / 10000)) << v;
  }
}

// The short way for figures below 1: every count of ten-thousandths it
// takes, from 0.001 (as short as 1e-03) to 0.9999, each count of places
// from one to four.
TEST(PutPlacesBelowOne, SameTextAsTheDouble) {
  for (std::uint32_t units = kFewestPlacesBelowOne; units < 10000; ++units) {
    char buf[kShortestRoom];
    const std::string written(buf, put_places_below_one(buf, units));
    ASSERT_EQ(written, standard_text(units / 10000.0)) << units;
  }
  // Below the fewest, the double's text is scientific.
  EXPECT_EQ(standard_text((kFewestPlacesBelowOne - 1) / 10000.0), "9e-04");
}

}  // namespace
}  // namespace korvin
