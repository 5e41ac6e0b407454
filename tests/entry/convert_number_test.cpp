/*
 * Pins down what convert_number makes of a text: it reads as much of the front as forms a number,
 * ignores the rest and returns the nearest double, with exact ties going to even. One table pairs
 * texts with the doubles expected, and a loop passes them through the function and compares bit
 * patterns. The rows cover malformed texts, which give 0 or the part read so far, exponents too
 * long for an integer, both ends of the double range and texts of a thousand digits.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "entry/parse_entry.h"

namespace korvin {

namespace {

// Expected where the magnitude rounds past kMax, with the sign kept: "-1e400" gives -kInf. The
// other end of the range differs, since "-1e-400" loses its sign and gives a positive zero.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
// This is 2^-1074, about 4.94e-324. Rounding turns at half of it, about 2.47e-324, which is why
// two rows differ only in their last digit: ...328e-324 comes up to this value and ...327e-324
// goes down to 0.
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();
// 1 + 2^-53, written out exactly: the midpoint between 1 and the next double.
const std::string kMidpointAboveOne = "1.00000000000000011102230246251565404236316680908203125";

struct Case {
  // A std::string because several rows are put together at run time from long runs of digits.
  std::string text;
  double value;
  const char* why;
};

TEST(ConvertNumber, ReadsAsFarAsTheTextFormsANumber) {
  // The midpoint rows show that digits count however far out they stand. The tie has 53 places and
  // goes to 1.0; with 800 zeros and a 1 appended, the digit at place 854 must still lift the
  // result to 1.0000000000000002. Cutting the text at a fixed length would lose that digit and
  // fail the row.
  const Case cases[] = {
      {"", 0.0, "empty"},
      {"-", 0.0, "a lone minus sign"},
      {".", 0.0, "a lone point"},
      {"..", 0.0, "two points in a row"},
      {"-0", 0.0, "minus zero is a positive zero"},
      {"-0.000e-3", 0.0, "zero mantissa with sign and exponent: positive zero"},
      {"--5", 0.0, "two minus signs in a row"},
      {"E5", 0.0, "begins with the exponent letter"},
      {"e", 0.0, "the letter alone"},
      {"0e5", 0.0, "zero times a power of ten"},
      {"000", 0.0, "zeros only"},
      {"0.55", 0.55, "point between digits"},
      {".55", 0.55, "point first"},
      {"55.", 55.0, "point last"},
      {"-0.55", -0.55, "the leading minus sign"},
      {"007.5", 7.5, "leading zeros"},
      {"1.2.3", 1.2, "the second point ends the mantissa"},
      {"1-2", 1.0, "a minus sign after the mantissa ends the number"},
      {"5-", 5.0, "a trailing minus sign"},
      {"1e", 1.0, "exponent letter without digits: exponent 0"},
      {"1e-", 1.0, "exponent letter and minus without digits: exponent 0"},
      {"1e--5", 1.0, "a second minus sign ends the exponent before its digits"},
      {"1E2", 100.0, "upper-case exponent letter"},
      {"1e4.5", 10000.0, "a point ends the exponent"},
      {"1e-5-3", 1e-5, "a minus sign ends the exponent"},
      {"1e2e3", 100.0, "a second exponent letter ends the number"},
      {".5e-1", 0.05, "negative exponent"},
      {"2.5e6", 2.5e6, "exponent with a fraction"},
      {"-1e-3", -0.001, "negative number, negative exponent"},
      {"0.1", 0.1, "not exact in binary: the nearest double"},
      {"123456789012345678901234567890", 123456789012345678901234567890.0, "30 digits"},
      {"1e-50", 1e-50, "far below single precision, fine in double"},
      {"1e308", 1e308, "near the top of double"},
      {"1.7976931348623157e308", kMax, "the largest double"},
      {"1.7976931348623159e308", kInf, "beyond the largest double after rounding"},
      {"-1e400", -kInf, "beyond the double range, negative"},
      {"1e99999999999", kInf, "an exponent beyond any integer type"},
      {"1e-99999999999", 0.0, "a negative exponent beyond any integer type"},
      {"1e" + std::string(300, '9'), kInf, "a 300-digit exponent"},
      {"1e-" + std::string(300, '9'), 0.0, "a 300-digit negative exponent"},
      {"1e" + std::string(300, '0') + "2", 100.0, "leading zeros in the exponent"},
      {"0." + std::string(400, '0') + "1e405", 10000.0, "a tiny mantissa, a large exponent"},
      {"-1e-400", 0.0, "below the smallest double: a positive zero"},
      {"5e-324", kMinSubnormal, "the smallest subnormal double"},
      {"2.4703282292062328e-324", kMinSubnormal, "just above half the smallest double"},
      {"2.4703282292062327e-324", 0.0, "just below half the smallest double"},
      {"1" + std::string(308, '0'), 1e308, "309 digits"},
      {"1" + std::string(309, '0'), kInf, "310 digits: beyond double"},
      {"0." + std::string(300, '0') + "1", 1e-301, "300 zeros after the point"},
      {"0." + std::string(330, '0') + "1", 0.0, "330 zeros after the point: below double"},
      {std::string(400, '0') + "1.5", 1.5, "400 leading zeros"},
      {"1." + std::string(400, '0') + "1", 1.0, "a digit far beyond the double's precision"},
      {"." + std::string(50, '0') + "1e50", 0.1, "leading zeros after the point and exponent"},
      {std::string(1000, '1') + "e-1000", 1.0 / 9.0, "1000 ones scaled: 0.111..."},
      {kMidpointAboveOne, 1.0, "an exact tie between two doubles goes to even"},
      {kMidpointAboveOne + std::string(800, '0') + "1", 1.0000000000000002,
       "a nonzero digit past 850 places breaks the tie upwards"},
      {kMidpointAboveOne + std::string(900, '0'), 1.0, "zeros past 850 places keep the tie"},
      {"1.000000000000000111022302462515654042363166809082031249" + std::string(900, '9'), 1.0,
       "just below the tie, for 950 places"},
  };
  for (const auto& c : cases) {
    // The text is cut to 60 characters so that a failing row of a thousand digits stays readable;
    // the reason in front tells such rows apart.
    SCOPED_TRACE(std::string(c.why) + ": \"" + c.text.substr(0, 60) + "\"");
    const double value = convert_number(c.text);
    // Comparing the doubles themselves would let -0.0 pass for 0.0. The bits differ in the sign,
    // so "-0" has to come out as a positive zero.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(c.value))
        << value << " expected " << c.value;
  }
}

}  // namespace

}  // namespace korvin
