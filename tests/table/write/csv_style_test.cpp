/*
 * Checks CSV output rules: which separator goes with which decimal mark, when a text is quoted
 * under that separator, and how a number's point becomes a comma.
 */
#include "table/write/csv_style.h"

#include <gtest/gtest.h>

#include <string>

namespace korvin {
namespace {

TEST(CsvStyle, DecimalCommaBringsASemicolon) {
  struct Case {
    char separator;
    bool decimal_comma;
    char expected;
    const char* why;
  };
  // A separator of 0 stands for none chosen. An explicit ',' gives way to ';' under a decimal
  // comma, since an unquoted 1,5 would read as two fields.
  const Case cases[] = {
      {0, false, ',', "plain CSV"},
      {0, true, ';', "a decimal comma alone"},
      {',', true, ';', "a comma cannot be both"},
      {'\t', true, '\t', "another separator is kept"},
      {';', false, ';', "a semicolon with decimal points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CsvStyle style = csv_style(c.separator, c.decimal_comma);
    EXPECT_EQ(style.separator, c.expected);
    EXPECT_EQ(style.decimal_comma, c.decimal_comma);
  }
}

TEST(PutCsvText, QuotesForTheSeparatorInUse) {
  struct Case {
    std::string text;
    char separator;
    std::string out;
    const char* why;
  };
  const Case cases[] = {
      {"a;b", ';', "\"a;b\"", "the separator"},
      {"a,b", ';', "a,b", "a comma is plain text beside semicolons"},
      {"a,b", ',', "\"a,b\"", "a comma beside commas"},
      {"say \"hi\"", ';', "\"say \"\"hi\"\"\"", "quotes doubled"},
      {" note", ';', "\" note\"", "a leading blank kept by quotes"},
      {"a\nb", '|', "\"a\nb\"", "a line break"},
      {"", ';', "", "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string out;
    // The decimal comma stays off throughout, so only text and separator decide the quotes.
    put_csv_text(c.text, {c.separator, false}, out);
    EXPECT_EQ(out, c.out);
  }
}

TEST(UseDecimalComma, TurnsThePoint) {
  std::string number = "-1.25e-05";
  // Rewrites the range in place: one character replaces another, so the length stays 9.
  use_decimal_comma(number.data(), number.data() + number.size());
  EXPECT_EQ(number, "-1,25e-05");
}

}  // namespace
}  // namespace korvin
