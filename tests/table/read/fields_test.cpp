// The fields of a line by RFC 4180.

#include "table/read/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvin {
namespace {

using Fields = std::vector<std::string>;

TEST(SplitFields, Rfc4180) {
  struct Case {
    std::string line;
    Fields fields;
    const char* why;
  };
  const Case cases[] = {
      {"", {""}, "an empty line is one empty field"},
      {"a,b,,c,", {"a", "b", "", "c", ""}, "empty fields, also the last"},
      {" a ,\tb\t", {"a", "b"}, "blanks around unquoted fields dropped"},
      {"\"a,b\",c", {"a,b", "c"}, "a comma inside quotes"},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}, "doubled quotes"},
      {"\"\"\"\"", {"\""}, "a field that is one quote"},
      {"\"\",\"\"", {"", ""}, "quoted empty fields"},
      {"  \" kept \"  ,x", {" kept ", "x"}, "blanks inside quotes kept, outside dropped"},
      {"5\" pipe,x", {"5\" pipe", "x"}, "a quote inside an unquoted field is a character"},
      {"\"a\",", {"a", ""}, "a quoted field, then an empty last one"},
      {"\"a\"\"\",\"b,\"\"c\"", {"a\"", "b,\"c"}, "quotes and commas mixed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FieldList list;
    std::string error;
    ASSERT_TRUE(split_fields(c.line, list, error)) << error;
    EXPECT_EQ(Fields(list.fields.begin(), list.fields.end()), c.fields);
  }
}

TEST(SplitFields, RefusesBrokenQuotes) {
  struct Case {
    std::string line;
    const char* error;
    const char* why;
  };
  const Case cases[] = {
      {"a,\"b",
       "field 2 opens a quote that does not close on its line (a line break inside quotes is not "
       "accepted)",
       "a quoted line break arrives as a quote that does not close"},
      {"\"a\"\"",
       "field 1 opens a quote that does not close on its line (a line break inside quotes is not "
       "accepted)",
       "a doubled quote does not close"},
      {"\"a\" b,c", "field 1 has text after its closing quote", "text after the quote"},
      {"x,\"a\"\"b\"c", "field 2 has text after its closing quote", "text after a later one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FieldList list;
    std::string error;
    EXPECT_FALSE(split_fields(c.line, list, error));
    EXPECT_EQ(error, c.error);
  }
}

// The views stay valid while the unquoted contents grow: a line of many
// quoted fields, each one checked after all were split.
TEST(SplitFields, ManyQuotedFieldsKeepTheirViews) {
  std::string line;
  Fields expected;
  for (int i = 0; i < 500; ++i) {
    const std::string f = "f" + std::to_string(i) + "\"";
    line += (i > 0 ? ",\"" : "\"") + f.substr(0, f.size() - 1) + "\"\"\"";
    expected.push_back(f);
  }
  FieldList list;
  std::string error;
  ASSERT_TRUE(split_fields(line, list, error));
  EXPECT_EQ(Fields(list.fields.begin(), list.fields.end()), expected);
}

}  // namespace
}  // namespace korvin
