// Numbers of the input: every plain decimal to the nearest single and double,
// by the short road and the long one alike.

#include "table/read/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace korvin {
namespace {

// Compares singles by their bit patterns, since == holds between 0.0f and -0.0f and would miss a
// lost sign, as in the case of -1e-50.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(ReadNumber, ReadsPlainDecimalsToTheNearestSingle) {
  struct Case {
    const char* text;
    float expected;
    const char* why;
  };
  // From 2^24 = 16777216 on, neighbouring singles are 2 apart, so odd integers are ties. 16777217
  // goes down to 16777216 and 16777219 goes up to 16777220, in each case to the neighbour with an
  // even significand. In the last case the 1 stands in the 46th decimal place, so e80 leaves
  // 10^34.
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
    // The 7 is no case's answer, so a read that reports kOk without storing a value fails.
    float v = 7.0f;
    ASSERT_EQ(read_number(c.text, v), NumberRead::kOk) << c.text;
    EXPECT_EQ(bits(v), bits(c.expected)) << c.text;
  }
}

// Two refusals are kept apart: text outside the grammar, and a well-formed number too large for a
// single. The second is decided after rounding: 3.4028236e38 lies above the midpoint between the
// largest single and the next step, so it would round to infinity. A number that is too small is
// not refused but reads as zero.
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
    // A refused text leaves the caller's value as it was, for both kinds of refusal.
    EXPECT_EQ(v, 7.0f);
  }
}

// Plain decimals of everyday data take a shorter road than other texts; both
// must give what from_chars gives.
TEST(ReadNumber, PlainDecimalsAsFromChars) {
  // 2^24 = 16777216 bounds the range in which a single holds every integer. 10^10 is the largest
  // power of ten it holds exactly, because 5^10 = 9765625 fits in 24 bits and 5^11 = 48828125 does
  // not. The pairs 1e10 and 1e11, and 1e-10 and 1e-11, stand on either side of that.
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
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over here,
    // while read_number gets the whole text.
    std::from_chars(t.data() + (t.front() == '+' ? 1 : 0), t.data() + t.size(), expected);
    float v = 7.0f;
    ASSERT_EQ(read_number(t, v), NumberRead::kOk);
    EXPECT_EQ(bits(v), bits(expected));
  }
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(5167);
  for (int i = 0; i < 200000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    // Values up to 39999999 fall on both sides of 2^24, so some digit strings fit a single exactly
    // and others do not.
    const std::string digits = std::to_string(random() % 40000000);
    // The two extra values mean no point at all. For the digits 1234, 0 gives .1234, 2 gives
    // 12.34, and 4 or 5 leaves 1234.
    const std::size_t point = random() % (digits.size() + 2);
    text += point < digits.size() ? digits.substr(0, point) + "." + digits.substr(point) : digits;
    // The cast comes before the subtraction because the generator's values are unsigned: 3 - 12
    // would wrap to a huge number. The exponents run from -12 to 12.
    if (random() % 2 == 0) text += "e" + std::to_string(static_cast<int>(random() % 25) - 12);
    SCOPED_TRACE(text);
    float expected = 0;
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), expected).ec, std::errc());
    float v = 7.0f;
    ASSERT_EQ(read_number(text, v), NumberRead::kOk);
    ASSERT_EQ(bits(v), bits(expected));
  }
}

// What the C library reads: the single and the double nearest the text.
void expect_as_strtof_and_strtod(const std::string& text) {
  // The C library rounds the text once for each type, so a single taken from an already rounded
  // double can differ from its answer. Both results are compared by bits, which also checks the
  // sign of zero.
  float single = 7.0f;
  double nearest = 7.0;
  // A failed ASSERT leaves only this helper, not the test that called it, so the loops over random
  // texts look at HasFailure() themselves.
  ASSERT_EQ(read_number(text, single, nearest), NumberRead::kOk) << text;
  EXPECT_EQ(bits(single), bits(std::strtof(text.c_str(), nullptr))) << text;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(nearest),
            std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)))
      << text;
}

// Up to 2^53 digits and 10^22 one double operation reads a decimal exactly,
// and the single comes from that double unless it lies halfway between two
// singles: each edge of that road, on it and just off it.
TEST(ReadNumber, TheOneOperationRoadAndItsEdges) {
  struct Case {
    const char* text;
    const char* why;
  };
  // The digits count as one integer with the point taken out: 900719925474099.1e1 is
  // 9007199254740991 with exponent -1 + 1 = 0. 10^22 is the last exact power of ten because 5^22
  // is below 2^53 and 5^23 is above it. Where the double lands on a midpoint between singles, it
  // no longer tells on which side the text lay, so rounding it again could pick the wrong
  // neighbour.
  const Case cases[] = {
      {"9007199254740991", "2^53 - 1 digits: the largest on the road"},
      {"9007199254740992", "2^53 digits: off the road"},
      {"9007199254740993", "2^53 + 1: a tie between two doubles"},
      {"90071992547409.93", "2^53 + 1 digits: not an exact double, so not divided"},
      {"900719925474099.5", "2^53 + 3 digits: the same"},
      {"900719925474099.1e1", "2^53 - 1 digits written with a point"},
      {"1e22", "the largest exact power of ten"},
      {"1e23", "no exact double: off the road"},
      {"9007199254740991e22", "the largest digits times the largest power"},
      {"1e-22", "the smallest power on the road"},
      {"1e-23", "and just beyond it"},
      {"4503599627370497e-22", "many digits and the smallest power"},
      {"1234567890123456789", "19 digits"},
      {"12345678901234567890", "20 digits: beyond the digits the scan keeps"},
      {"0.1234567890123456789", "19 digits after the point"},
      {"16777217", "halfway between two singles, exactly: ties to even, down"},
      {"16777219", "halfway, exactly: ties to even, up"},
      {"33554434", "halfway above 2^25"},
      {"167772170e-1", "halfway, exactly, by a division"},
      {"8.028053760528565", "the double rounds onto a midpoint the text lies above"},
      {"1.90711909532547", "the double rounds onto a midpoint, 15 digits"},
      {"49.15958213806152", "the double rounds onto a midpoint the text lies below"},
      {"62.36801338195801", "the same, above"},
      {"1.000000059604645", "just above the midpoint 1 + 2^-24"},
      {"1.000000059604644", "just below it"},
      {"16777216.5", "beyond the exact singles by one digit"},
      {"0.3438", "an everyday beta"},
      {"-0.3438", "and below zero"},
      {"+123456789.123", "a plus sign on the double road"},
      {"-9007199254740991", "the largest digits, below zero"},
      {"-0", "minus zero"},
      {"-0.000e10", "minus zero with an exponent"},
      {"+0", "plus zero"},
      {"1e-38", "near the smallest normal single"},
      {"1e-40", "a subnormal single"},
      {"1.4e-45", "the smallest subnormal single"},
      {"1e-320", "a subnormal double"},
      {"3.4028234e38", "the largest single, by its text"},
      {"0.00000000000000000000000000012345", "leading zeros beyond the exact powers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    expect_as_strtof_and_strtod(c.text);
  }
}

TEST(ReadNumber, ManyDigitsAndWideExponentsAsStrtofAndStrtod) {
  std::mt19937_64 random(1985);
  for (int i = 0; i < 200000; ++i) {
    // 1 to 18 significant digits and exponents on both sides of 10^+-22,
    // within the singles' range.
    const int digits = 1 + static_cast<int>(random() % 18);
    // With at most 18 digits the limit is 10^18, which fits in 64 bits. Values drawn below it may
    // have fewer digits than asked for.
    std::uint64_t limit = 1;
    for (int k = 0; k < digits; ++k) limit *= 10;
    std::string text = random() % 4 == 0 ? "-" : "";
    const std::string m = std::to_string(random() % limit);
    const std::size_t point = random() % (m.size() + 1);
    text += point < m.size() ? m.substr(0, point) + "." + m.substr(point) : m;
    // Exponents run from -30 to 19, so no value reaches 10^18 times 10^19 = 10^37 and none is
    // refused as beyond the singles. The smallest may read as a zero single, which still counts as
    // kOk.
    text += "e" + std::to_string(static_cast<int>(random() % 50) - 30);
    SCOPED_TRACE(text);
    expect_as_strtof_and_strtod(text);
    // Stops at the first text that fails, instead of reporting up to 200000 of them.
    if (HasFailure()) return;
  }
}

// Where a plain decimal's digits, point and exponent stand, found without
// the reader: the grammar, and for a text in it the end of the integer
// digits, the start of the fraction's and the end of the digits.
struct Layout {
  // Stays false on an early return. The offsets may then be filled only in part, and the test does
  // not compare them.
  bool valid = false;
  // Offsets count from the start of the text, sign included, and each end is one past the last
  // digit. In -12.5e3 the integer digits end at 3, the fraction begins at 4 and the digits end at
  // 5.
  std::size_t integer_end = 0;
  std::size_t fraction_begin = 0;
  std::size_t digits_end = 0;
};

// Walks the text once from left to right: sign, integer digits, point, fraction digits, exponent.
// Each step starts where the one before stopped, so the order is the grammar itself.
Layout layout_of(std::string_view t) {
  Layout l;
  // At most one sign is stepped over. In +-12 the second sign then stands where a digit or a point
  // should be, and no digits are found.
  std::size_t i = t.empty() || (t[0] != '-' && t[0] != '+') ? 0 : 1;
  // Returns the first position at or after k that holds no digit, which is k itself when there is
  // none. Callers see an empty run by comparing the two.
  const auto digits = [&t](std::size_t k) {
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
    return k;
  };
  const std::size_t first = i;
  l.integer_end = i = digits(i);
  // Without a point the fraction begins where the integer digits end and is empty: 1234 gives 4
  // for all three offsets.
  l.fraction_begin = i;
  if (i < t.size() && t[i] == '.') l.fraction_begin = ++i;
  l.digits_end = i = digits(l.fraction_begin);
  // One digit on either side of the point is enough: 5. counts 1 + 0 and .5 counts 0 + 1, while a
  // lone point counts 0 and is refused.
  if (l.integer_end - first + (l.digits_end - l.fraction_begin) == 0) return l;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    const std::size_t exponent = i;
    i = digits(i);
    // An exponent letter needs at least one digit after its optional sign, so 1e and 1e+ end here
    // as invalid.
    if (i == exponent) return l;
  }
  // Anything left over makes the text invalid: in 1.2.3 the walk stops at the second point, offset
  // 3 of 5.
  l.valid = i == t.size();
  return l;
}

// Texts of up to 10 bytes, most of them digits and points: read as strtof
// and strtod read them, and with the layout of their digits, by the one-word
// road for 4 to 8 characters and by the scan for the rest.
TEST(ReadNumber, ShortTextsAsStrtofAndStrtodWithTheirLayout) {
  struct Case {
    const char* text;
    const char* why;
  };
  // The lengths lie on both sides of 4 and 8 characters, with and without a sign. The bytes next
  // to the digits, '/' and ':', try both ends of the digit test. The literal with \x7f is split in
  // two because a hexadecimal escape would otherwise take the 4 after it as another digit.
  const Case cases[] = {
      {"0.459664", "8 characters: the whole word"},
      {"18.5441", "7 characters"},
      {"1234", "4 characters, no point"},
      {"12345678", "8 digits, no point"},
      {"99999999", "the largest 8 digits"},
      {"00000000", "8 zeros"},
      {".500", "the point first"},
      {"500.", "the point last"},
      {"1.2.3", "two points"},
      {"1..2", "two points side by side"},
      {"....", "points only"},
      {"-0.25", "minus sign and 4 more"},
      {"+0.25", "plus sign"},
      {"-.500", "sign, then the point"},
      {"-12345678", "sign and 8 digits"},
      {"+-12", "two signs"},
      {"12-3", "a sign inside"},
      {"1 23", "a blank inside"},
      {"12e3", "an exponent, 4 characters"},
      {"1e-3", "a signed exponent, 4 characters"},
      {"1.5e+06", "printf's exponent"},
      {"123456789", "9 characters: past the word"},
      {"0.4596641", "9 characters with a point"},
      {"12\x7f"
       "4",
       "a byte far above the digits"},
      {"12\xc3\xa9", "bytes of UTF-8"},
      {"12/4", "the byte below '0'"},
      {"12:4", "the byte above '9'"},
      {"-0.00", "minus zero"},
  };
  // Holds read_number and its scan against layout_of, which shares no code with them. The ASSERT
  // macros return from this lambda only, so the random loop below checks for failures itself.
  const auto check = [](const std::string& text) {
    SCOPED_TRACE(text);
    const Layout expected = layout_of(text);
    float single = 7;
    double nearest = 7;
    DecimalScan scan{};
    const NumberRead read = read_number(text, single, nearest, &scan);
    // A number beyond the singles, such as 9e99, is still within the grammar, so it must have a
    // valid scan and its layout is compared too.
    ASSERT_EQ(read != NumberRead::kNotNumber, expected.valid);
    ASSERT_EQ(scan.valid, expected.valid);
    if (!expected.valid) return;
    EXPECT_EQ(scan.integer_end, expected.integer_end);
    EXPECT_EQ(scan.fraction_begin, expected.fraction_begin);
    EXPECT_EQ(scan.digits_end, expected.digits_end);
    EXPECT_EQ(scan.negative, text[0] == '-');
    EXPECT_EQ(scan.plus, text[0] == '+');
    // The helper insists on kOk, so numbers beyond the singles stop at the layout check.
    if (read == NumberRead::kOk) expect_as_strtof_and_strtod(text);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    check(c.text);
  }
  std::mt19937 random(2003);
  // 40 of the 49 characters are digits and 3 are points, so many random texts are numbers while
  // signs, exponents, blanks and letters still turn up.
  constexpr std::string_view kBytes = "0123456789012345678901234567890123456789...-+eE x";
  for (int i = 0; i < 300000; ++i) {
    // Lengths run from 0 to 10, so the empty text is among them.
    std::string text(random() % 11, ' ');
    for (char& ch : text) ch = kBytes[random() % kBytes.size()];
    check(text);
    if (HasFailure()) return;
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
  // The two results are expected to differ where the types do: 16777217 is a tie for a single but
  // exact as a double, and 1e-50 is zero only as a single. The double nearest 0.1 is not 0.1f
  // widened, which would be about 0.1000000015.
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
    // Compared by value, so 0.0 stands for a zero of either sign here. The single is compared by
    // bits and must be -0.0f for -1e-400.
    EXPECT_EQ(d, c.nearest) << c.text;
  }
}

// The single of a double's shortest text, against read_number of that text.
float single_of_text(double v) {
  // The shortest text of a double takes at most 24 characters, as in -1.7976931348623157e+308.
  // to_chars writes no terminating zero, so the length comes from its end pointer.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  float single = 0;
  double nearest = 0;
  EXPECT_EQ(
      read_number(std::string_view(text, static_cast<std::size_t>(end - text)), single, nearest),
      NumberRead::kOk);
  // The shortest text is by definition one that reads back as the same double, so any difference
  // is an error in the reading.
  EXPECT_EQ(nearest, v);
  return single;
}

TEST(SingleOfShortestText, IsTheTextsSingleOrDefersToTheText) {
  // 1 + 2^-24 lies halfway between the singles 1 and 1 + 2^-23.
  const double midpoint = 1 + 0x1p-24;
  struct Case {
    double v;
    bool known;
    const char* why;
  };
  // Here false means that the double alone cannot decide. The midpoint's shortest text is
  // 1.0000000596046448, slightly above its exact value 1.00000005960464477..., so the text rounds
  // up to 1 + 2^-23. Converting the double itself would be a tie and go to 1. One step to either
  // side, the double and its text fall on the same side.
  const Case cases[] = {
      {0.4692788229948357, true, "a reduced beta"},
      {0.5, true, "a single itself"},
      {0.0, true, "zero"},
      {-0.0, true, "minus zero keeps its sign"},
      {midpoint, false, "halfway between two singles: only the text tells"},
      {-midpoint, false, "halfway, below zero"},
      {std::nextafter(midpoint, 2.0), true, "just above halfway"},
      {std::nextafter(midpoint, 0.0), true, "just below halfway"},
      {FLT_MAX, true, "the largest single"},
      {std::nextafter(static_cast<double>(FLT_MAX), 1e300), false, "beyond the largest single"},
      {FLT_MIN, true, "the smallest normal single"},
      {1e-40, false, "a subnormal single"},
      {1e300, false, "far beyond the singles"},
      {std::numeric_limits<double>::infinity(), false, "infinity"},
      {std::numeric_limits<double>::quiet_NaN(), false, "NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    float single = 7;
    ASSERT_EQ(single_of_shortest_text(c.v, single), c.known);
    if (c.known) {
      EXPECT_EQ(bits(single), bits(single_of_text(c.v)));
    } else {
      // When the function defers, it leaves the caller's value untouched.
      EXPECT_EQ(single, 7);
    }
  }
}

TEST(SingleOfShortestText, AgreesWithTheTextNearEveryKindOfBoundary) {
  // Doubles a few units from the midpoints between singles, where rounding
  // twice (the text to a double, then to a single) could go astray, and
  // doubles spread over the whole range of the normal singles.
  std::mt19937_64 random(24);
  // From the smallest normal single to the one just below the largest, so that the next single up
  // is still finite and so is the midpoint.
  std::uniform_int_distribution<std::uint32_t> float_bits(0x00800000u, 0x7F7FFFFEu);
  std::uniform_real_distribution<double> exponent(-37.0, 38.0);
  // Deferred values are skipped below, so without this count a function that always deferred would
  // pass. The loop tries 3 x 20000 = 60000 values.
  int known = 0;
  for (int i = 0; i < 20000; ++i) {
    const float low = std::bit_cast<float>(float_bits(random));
    // The sum is formed in double because one operand is widened. Two neighbouring singles and
    // their midpoint fit a double exactly, whereas adding two of the largest as singles would
    // overflow.
    const double midpoint =
        (static_cast<double>(low) + std::nextafter(low, std::numeric_limits<float>::infinity())) /
        2;
    double near = midpoint;
    // Moves 1 or 3 doubles up for even i and 2 or 4 down for odd i, so no value tested stays on
    // the midpoint itself.
    for (int k = 0; k < (i % 4) + 1; ++k) near = std::nextafter(near, i % 2 ? 0.0 : 1e300);
    for (const double v : {near, -near, std::pow(10.0, exponent(random))}) {
      float single = 0;
      if (!single_of_shortest_text(v, single)) continue;
      ++known;
      ASSERT_EQ(bits(single), bits(single_of_text(v))) << v;
    }
  }
  EXPECT_GT(known, 50000);  // every value here but none has a single of its own
}

}  // namespace
}  // namespace korvin
