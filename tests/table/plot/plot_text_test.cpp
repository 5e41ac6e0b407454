/*
 * Checks the small helpers that prepare text for a plot: numbers as the titles show them, and
 * labels made fit for the drawing library and for XML. Each table pairs a result with the exact
 * text expected.
 */
#include "table/plot/plot_text.h"

#include <gtest/gtest.h>

#include <string>

namespace korvin {
namespace {

TEST(PlotText, CountsAndDecimalsAsTheTitlesShowThem) {
  struct Case {
    std::string got, expected;
    const char* why;
  };
  // Rounding is to three significant digits, not three decimals: 12.34 becomes 12.3.
  const Case cases[] = {
      {grouped_count(0), "0", "zero"},
      {grouped_count(999), "999", "below a thousand"},
      {grouped_count(1000), "1,000", "a thousand"},
      {grouped_count(1234567), "1,234,567", "millions"},
      {grouped_count(-12345), "-12,345", "negative"},
      {short_decimal(0.4236), "0.424", "three significant digits"},
      {short_decimal(1.5), "1.50", "trailing zeros kept: the digits say the precision"},
      {short_decimal(12.34), "12.3", "tens"},
      {short_decimal(0), "0", "zero"},
      {short_decimal(0.0012345), "0.00123", "small"},
      {short_decimal(0.00012), "0.00012", "below a thousandth: an exponent form"},
      {short_decimal(123456), "1.23e+05", "large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(PlotText, TextThatCairoWouldRefuseIsReplaced) {
  struct Case {
    std::string in, out;
    const char* why;
  };
  // Each bad byte is replaced singly, so a surrogate of three bytes gives three marks. The literal
  // after \x01 is split because the b would otherwise be read as another hex digit.
  const Case cases[] = {
      {"plain", "plain", "ASCII"},
      {"caf\xC3\xA9 \xE2\x88\x92 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x88\x92 \xF0\x9F\x98\x80",
       "UTF-8 of two, three and four bytes"},
      {"caf\xE9", "caf\xEF\xBF\xBD", "Latin-1"},
      {"a\x01"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       "a control character"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "an overlong form"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "a surrogate"},
      {"\xE2\x88", "\xEF\xBF\xBD\xEF\xBF\xBD", "cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(clean_plot_text(c.in), c.out);
  }
  EXPECT_EQ(xml_escape("a&b <1> \"q\""), "a&amp;b &lt;1&gt; &quot;q&quot;");
}

}  // namespace
}  // namespace korvin
