// Numbers of the input: every plain decimal to the nearest single and double,
// by the short road and the long one alike.

#include "table/read/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace korvin {
namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(ReadNumber, ReadsPlainDecimalsToTheNearestSingle) {
  struct Case {
    const char* text;
    float expected;
    const char* why;
  };
  const Case cases[] = {
      {"0.1", 0.1f, "nearest single, not exact"},
      {"4.00001", 4.00001f, "start-up diameter"},
      {"+0.5", 0.5f, "plus sign"},
      {"-2.5e-3", -2.5e-3f, "minus sign and exponent"},
      {".5", 0.5f, "no digit before the point"},
      {"5.", 5.0f, "no digit after the point"},
      {"2E+05", 2e5f, "capital E, signed exponent"},
      {"16777217", 16777216.0f, "a tie rounds to even, down"},
      {"16777219", 16777220.0f, "a tie rounds to even, up"},
      {"0.10000000000000000000000000000000000000000000001", 0.1f, "many digits"},
      {"3.4028235e38", FLT_MAX, "the largest single"},
      {"1e-45", 1e-45f, "a subnormal"},
      {"1e-50", 0.0f, "below the smallest subnormal reads as zero"},
      {"-1e-50", -0.0f, "and keeps its sign"},
      {"0e999999999999", 0.0f, "zero with a huge exponent"},
      {"0.0000000000000000000000000000000000000000000001e80", 1e34f,
       "leading zeros count against the exponent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    float v = 7.0f;
    ASSERT_EQ(read_number(c.text, v), NumberRead::kOk) << c.text;
    EXPECT_EQ(bits(v), bits(c.expected)) << c.text;
  }
}

TEST(ReadNumber, RefusesWhatIsNoPlainDecimal) {
  struct Case {
    const char* text;
    NumberRead expected;
    const char* why;
  };
  const Case cases[] = {
      {"", NumberRead::kNotNumber, "empty"},
      {"-", NumberRead::kNotNumber, "sign alone"},
      {".", NumberRead::kNotNumber, "point alone"},
      {"e5", NumberRead::kNotNumber, "exponent alone"},
      {"1e", NumberRead::kNotNumber, "exponent without digits"},
      {"1e+", NumberRead::kNotNumber, "exponent sign without digits"},
      {"1.2.3", NumberRead::kNotNumber, "two points"},
      {"--1", NumberRead::kNotNumber, "two signs"},
      {"+-1", NumberRead::kNotNumber, "two signs of each kind"},
      {"0x10", NumberRead::kNotNumber, "hexadecimal"},
      {"inf", NumberRead::kNotNumber, "infinity"},
      {"nan", NumberRead::kNotNumber, "not a number"},
      {"1,5", NumberRead::kNotNumber, "decimal comma"},
      {" 1", NumberRead::kNotNumber, "blanks are the caller's to trim"},
      {"1e5.5", NumberRead::kNotNumber, "fractional exponent"},
      {"1e39", NumberRead::kBeyondSingle, "above the single range"},
      {"-1e39", NumberRead::kBeyondSingle, "below the single range"},
      {"3.4028236e38", NumberRead::kBeyondSingle, "rounds to infinity"},
      {"1e99999999999999999999", NumberRead::kBeyondSingle, "huge exponent"},
      {"0.001e42", NumberRead::kBeyondSingle, "leading zeros and a large exponent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    float v = 7.0f;
    EXPECT_EQ(read_number(c.text, v), c.expected) << c.text;
    EXPECT_EQ(v, 7.0f);
  }
}

// Plain decimals of everyday data take a shorter road than other texts; both
// must give what from_chars gives.
TEST(ReadNumber, PlainDecimalsAsFromChars) {
  const char* const edges[] = {
      "16777216",
      "16777217",
      "16777218e-10",
      "1677721.7",
      "1e10",
      "1e11",
      "1e-10",
      "1e-11",
      "0.0000000001",
      "0.00000000001",
      "9.999999e10",
      "123456789e-10",
      "-0.000123",
      "+7.5E+3",
      "0000000000000000000000012.5",
      "1234567890123456789",
      "12345678901234567890",
      "3.4e38",
      "1.401298e-45",
      "8388609.5",
  };
  for (const char* text : edges) {
    SCOPED_TRACE(text);
    const std::string_view t = text;
    float expected = 0;
    std::from_chars(t.data() + (t.front() == '+' ? 1 : 0), t.data() + t.size(), expected);
    float v = 7.0f;
    ASSERT_EQ(read_number(t, v), NumberRead::kOk);
    EXPECT_EQ(bits(v), bits(expected));
  }
  std::mt19937 random(5167);
  for (int i = 0; i < 200000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    const std::string digits = std::to_string(random() % 40000000);
    const std::size_t point = random() % (digits.size() + 2);
    text += point < digits.size() ? digits.substr(0, point) + "." + digits.substr(point) : digits;
    if (random() % 2 == 0) text += "e" + std::to_string(static_cast<int>(random() % 25) - 12);
    SCOPED_TRACE(text);
    float expected = 0;
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), expected).ec, std::errc());
    float v = 7.0f;
    ASSERT_EQ(read_number(text, v), NumberRead::kOk);
    ASSERT_EQ(bits(v), bits(expected));
  }
}

// The ISO equation and the limits read the same texts to the nearest double.
TEST(ReadNumber, AlsoToTheNearestDouble) {
  struct Case {
    const char* text;
    float single;
    double nearest;
    const char* why;
  };
  const Case cases[] = {
      {"0.1", 0.1f, 0.1, "nearest double, not the single widened"},
      {"0.7", 0.7f, 0.7, "a bound of the limits reads as the bound"},
      {"-2.5e-3", -2.5e-3f, -2.5e-3, "sign and exponent"},
      {"16777217", 16777216.0f, 16777217.0, "exact as a double, not as a single"},
      {"123456789e-10", 123456789e-10f, 123456789e-10, "beyond the short road for singles"},
      {"0.10000000000000000000000000001", 0.1f, 0.1, "more than 19 digits"},
      {"1e-50", 0.0f, 1e-50, "zero as a single, not as a double"},
      {"-1e-400", -0.0f, 0.0, "zero as both"},
      {"123456789012345678901234567890", 123456789012345678901234567890.0f,
       123456789012345678901234567890.0, "thirty digits"},
      {"+4.00001", 4.00001f, 4.00001, "plus sign"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    float v = 7.0f;
    double d = 7.0;
    ASSERT_EQ(read_number(c.text, v, d), NumberRead::kOk) << c.text;
    EXPECT_EQ(bits(v), bits(c.single)) << c.text;
    EXPECT_EQ(d, c.nearest) << c.text;
  }
}

}  // namespace
}  // namespace korvin
