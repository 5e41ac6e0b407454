/*
 * Checks the rewriting of a decimal comma to a point and the rule that says when commas are read
 * as decimal marks. Each field gets its own room, and the test compares both the text and the
 * address of the result. The rule is then tried with comma, semicolon and tab.
 */
#include "table/read/decimal_comma.h"

#include <gtest/gtest.h>

#include <string>

namespace korvin {
namespace {

TEST(WithDecimalPoint, OnlyOneCommaAndNoPoint) {
  struct Case {
    std::string field;
    std::string text;
    bool copied;
    const char* why;
  };
  const Case cases[] = {
      {"0,3438", "0.3438", true, "LibreOffice German CSV"},
      {"-1,5e3", "-1.5e3", true, "sign and exponent"},
      {",5", ".5", true, "no digit before the comma"},
      {"0.35", "0.35", false, "already a point"},
      {"200000", "200000", false, "no mark at all"},
      {"1,234,567", "1,234,567", false, "thousands separators stay no number"},
      {"1.234,5", "1.234,5", false, "a point and a comma stay no number"},
      {"P,1", "P.1", true, "text is copied too; the scanner refuses it"},
      {std::string(64, '1') + ",", std::string(64, '1') + ",", false, "longer than the room"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The returned view may point into room, so room has to outlive both checks.
    DecimalPointRoom room;
    const std::string_view got = with_decimal_point(c.field, room);
    EXPECT_EQ(got, c.text);
    // Text alone can't show a needless copy: 0.35 reads the same either way, but only a copied
    // field starts at room.text.
    EXPECT_EQ(got.data() == room.text, c.copied);
  }
}

TEST(ReadsDecimalComma, WhenTheSeparatorIsNoCommaOrAskedFor) {
  EXPECT_FALSE(reads_decimal_comma(',', false));
  EXPECT_TRUE(reads_decimal_comma(',', true));
  EXPECT_TRUE(reads_decimal_comma(';', false));
  EXPECT_TRUE(reads_decimal_comma('\t', false));
}

}  // namespace
}  // namespace korvin
