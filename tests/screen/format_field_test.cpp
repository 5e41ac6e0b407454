/*
 * Checks the exact text that format_field makes of a mask and a float, with its blanks, sign and
 * leading % included. Tables pair a mask and a value with the expected text and a short reason,
 * and a loop runs the rows under a trace of that reason, so a failing row names itself and the
 * rows after it still run. One test states the general rule instead: a text that fits has the
 * width of its mask and its point in the same place. Malformed masks and values that are not
 * finite are checked apart.
 */
#include "screen/format_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace korvin {

namespace {

// The expected text follows from the float nearest to the literal, so a new row with a tie in its
// last place needs the held value looked up first. The field why is printed for a failing row and
// takes no part in the check.
struct Case {
  const char* mask;
  float value;
  const char* text;
  const char* why;
};

// The fields of the main screen, one row per behaviour they must show.
const Case kScreenCases[] = {
    {"##.####", 0.35f, " 0.3500", "start beta"},
    {"##.####", 0.55f, " 0.5500", "help-page beta"},
    {"##.####", 0.001f, " 0.0010", "zeros after the point before the first digit"},
    {"##.####", 0.00005f, " 0.0000", "held as 0.0000499999987: rounds down"},
    {"##.####", 0.99999f, " 1.0000", "carry out of the first digit gains an integer digit"},
    {"##.####", 12.5f, "12.5000", "integer digits fill the mask"},
    {"##.####", 123.0f, "%123.0000", "one position too wide: written in full"},
    {"##.####", 123456.0f, "%123456.0000", "four positions too wide: still in full"},
    {"##.####", 1234567.0f, "% 1.2346E+06", "five too wide: exponent form, one digit before it"},
    {"##.####", -0.5f, "-0.5000", "the minus sign stands before the leading zero"},
    {"##.####", 0.0f, " 0.0000", "zero"},
    {"###.####", 4.00001f, "  4.0000", "start diameter"},
    {"###.####", 1.939f, "  1.9390", "help-page diameter"},
    {"###.####", 12.25f, " 12.2500", "two integer digits"},
    {"###.####", 123.5f, "123.5000", "widest integer part"},
    {"###.####", 1234.0f, "%1234.0000", "one too wide"},
    {"###.####", 12345678.0f, "% 12.3457E+06", "exponent form with two digits before its point"},
    {"##.##^^^^", 200000.0f, " 2.00E+05", "start Reynolds number"},
    {"##.##^^^^", 2500000.0f, " 2.50E+06", "help-page Reynolds number"},
    {"##.##^^^^", 999500.0f, " 1.00E+06", "rounding carry moves into the exponent"},
    {"##.##^^^^", 0.5f, " 5.00E-01", "negative exponent"},
    {"##.##^^^^", 0.0f, " 0.00E+00", "zero has exponent 0"},
    {"##.#####", 0.59988f, " 0.59988", "start API 1990 Cd"},
    {"##.#####", 0.59949f, " 0.59949", "start API 1985 Cd"},
    {"##.#####", 0.59998f, " 0.59998", "start ASME 1984 Cd"},
    {"##.#####", 0.607f, " 0.60700", "help-page measured Cd"},
    {"##.#####", 0.0f, " 0.00000", "a refused Cd"},
    {"##.#####", 123.0f, "%123.00000", "Cd mask too wide"},
    {"###.##", 0.00001f, "  0.00", "first digit beyond the last place: nothing rounded"},
    {"###.##", 0.06f, "  0.06", "start API 1985 residual"},
    {"###.##", -0.02f, " -0.02", "start ASME 1984 residual"},
    {"###.##", -0.001f, " -0.00", "negative value rounding to zero keeps its sign"},
    {"###.##", 0.015f, "  0.01", "held as 0.0149999996: rounds down"},
    {"###.##", 12.345f, " 12.35", "held as 12.3450002: rounds up"},
    {"###.##", -99.5f, "-99.50", "sign and two digits fill the mask"},
    {"###.##", 100.0f, "100.00", "three integer digits fill the mask"},
    {"###.##", -100.0f, "%-100.00", "the minus sign counts in the width"},
    {"###.##", -599900.0f, "%-599900.00", "four too wide with the sign: in full"},
    {"###.##", 5999900.0f, "%5999900.00", "four too wide without a sign: in full"},
    {"###.##", -5999900.0f, "%-60.00E+05", "five too wide: exponent form, carry inside it"},
};

TEST(FormatField, ScreenFields) {
  for (const auto& c : kScreenCases) {
    SCOPED_TRACE(std::string(c.why) + ": " + c.mask + " " + std::to_string(c.value));
    EXPECT_EQ(format_field(c.mask, c.value), c.text);
  }
}

TEST(FormatField, FittingTextHasTheMaskWidthAndPointPlace) {
  const char* masks[] = {"##.####", "###.####", "##.##^^^^", "##.#####", "###.##"};
  // Each of these fits in each of the five masks, which the checks below rely on: a value too wide
  // would gain a leading % and a longer text. 9.99994 is the one with a carry: ###.## gives 10.00,
  // and ##.##^^^^ moves the carry into the exponent as 1.00E+01.
  const float values[] = {0.0f, -0.0f, 0.35f, -0.35f, 1.0f, 9.99994f, 0.004f, -0.004f};
  for (const char* mask : masks) {
    const std::string m = mask;
    for (const float v : values) {
      SCOPED_TRACE(m + " " + std::to_string(v));
      const std::string text = format_field(m, v);
      EXPECT_EQ(text.size(), m.size());
      // Equal places of the point keep the decimals of different values in one screen column.
      EXPECT_EQ(text.find('.'), m.find('.'));
    }
  }
}

// A mask outside the grammar is a programming mistake: a visible text of "?",
// never a crash or a guess.
TEST(FormatField, MalformedMasks) {
  struct MaskCase {
    const char* mask;
    const char* text;
    const char* why;
  };
  const MaskCase cases[] = {
      {"", "?", "empty"},
      {"####", "????", "no point"},
      {".##", "???", "no position before the point"},
      {"##.##^^^", "????????", "three carets"},
      {"##.##^^^^^", "??????????", "five carets"},
      {"#.##^^^^", "????????", "exponent form without a digit after the sign position"},
      {"##.#.#", "??????", "second point"},
      {"##^^^^", "??????", "carets before the point"},
      {"##.^^##", "???????", "places after the carets"},
      {"##,##", "?????", "not a point"},
      {" ##.##", "??????", "a blank is not part of a mask"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // 1.5 would fit a well-formed mask, so the question marks come from the mask alone. The text
    // has one ? for each character of the mask, except that the empty mask still gives one.
    EXPECT_EQ(format_field(c.mask, 1.5f), c.text);
  }
}

// Masks beyond the five of the screen follow the same rules.
TEST(FormatField, OtherWellFormedMasks) {
  // 25 in ##.^^^^ is 2.5E+01, whose tie rounds up to 3.E+01. In ###.###^^^^ the first position is
  // kept for the sign and the other two hold digits, so -0.000123 becomes -12.300 with the
  // exponent -05.
  const Case cases[] = {
      {"#.", 7.0f, "7.", "no places: the point still stands"},
      {"#.", 0.5f, "1.", "no places: 0.5 rounds half up to 1"},
      {"#.", 0.49f, "0.", "no places: below one half"},
      {"#.##", -0.5f, "-.50", "one position: the minus takes it, no leading zero"},
      {"##.^^^^", 25.0f, " 3.E+01", "exponent form without places"},
      {"###.###^^^^", -0.000123f, "-12.300E-05", "exponent form, two digits before the point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(format_field(c.mask, c.value), c.text);
  }
}

TEST(FormatField, NonFiniteValuesGiveAMarkedText) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The three masks give the same texts, so neither width nor exponent form applies to a value
  // that is not finite. The sign of an infinity is shown, that of a NaN is dropped.
  for (const char* mask : {"##.####", "##.##^^^^", "###.##"}) {
    SCOPED_TRACE(mask);
    EXPECT_EQ(format_field(mask, inf), "%INF");
    EXPECT_EQ(format_field(mask, -inf), "%-INF");
    EXPECT_EQ(format_field(mask, nan), "%NAN");
    EXPECT_EQ(format_field(mask, -nan), "%NAN");
  }
}

}  // namespace

}  // namespace korvin
