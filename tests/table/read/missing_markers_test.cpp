/*
 * Runs is_missing_value over a table of fields, each with its expected answer and the reason for
 * it. A marker has to match the whole field once the blanks around it are dropped, and its case
 * does not matter. So " #n/a " is missing while "nul" and "#N/A!" are not, and a lone dash is
 * missing while "--" and "-0" are not.
 */
#include <gtest/gtest.h>

#include "table/read/read_row.h"

namespace korvin {
namespace {

TEST(IsMissingValue, SpreadsheetAndLanguageMarkers) {
  struct Case {
    const char* field;
    bool missing;
    const char* why;
  };
  const Case cases[] = {
      {"", true, "empty"},
      {"  ", true, "blanks only"},
      {"NA", true, "R"},
      {"n/a", true, "N/A in lower case"},
      {"NaN", true, "pandas"},
      {"null", true, "JSON"},
      {"None", true, "Python"},
      {"NULL", true, "SQL"},
      {"#N/A", true, "Excel"},
      {" #n/a ", true, "any case, blanks around"},
      {"-", true, "a lone dash"},
      {"--", false, "two dashes"},
      {"-0", false, "a number"},
      {"0", false, "zero is a value"},
      {"nul", false, "a near miss"},
      {"#N/A!", false, "another text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(is_missing_value(c.field), c.missing);
  }
}

}  // namespace
}  // namespace korvin
