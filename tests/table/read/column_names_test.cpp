// Header names as engineers write them, and --columns.

#include "table/read/column_names.h"

#include <gtest/gtest.h>

#include <string>

namespace korvin {
namespace {

// field is the index of the input: 0 beta, 1 diameter, 2 reynolds, 3 measured, and -1 for a name
// that is only carried. unit is kAsChosen when the name says nothing about it.
TEST(MatchColumnName, NamesOfTheField) {
  struct Case {
    const char* name;
    int field;
    NamedUnit unit;
    const char* why;
  };
  constexpr NamedUnit kAny = NamedUnit::kAsChosen;
  // Case is ignored, and blanks, dashes and underscores separate words alike: "measured  _ cd" has
  // a run of four such characters, which counts as one, and matches as measured_cd. "cd_api1990"
  // begins with an alias but has to match as a whole, so it is no input.
  const Case cases[] = {
      {"beta", 0, kAny, "korvin-table's own"},
      {" Beta_Ratio ", 0, kAny, "case and blanks"},
      {"beta ratio", 0, kAny, "a blank for the underscore"},
      {"d/D", 0, kAny, "the ratio written as a ratio"},
      {"\xCE\xB2", 0, kAny, "the Greek letter"},
      {"pipe_diameter", 1, kAny, "pipe_diameter"},
      {"Pipe-Diameter", 1, kAny, "a dash for the underscore"},
      {"D", 1, kAny, "D"},
      {"D_mm", 1, NamedUnit::kMillimetres, "a unit in the name"},
      {"diameter_in", 1, NamedUnit::kInches, "inches"},
      {"Re_D", 2, kAny, "Re_D"},
      {"ReD", 2, kAny, "ReD"},
      {"Reynolds number", 2, kAny, "in words"},
      {"Cd_meas", 3, kAny, "Cd_meas"},
      {"C_meas", 3, kAny, "C_meas"},
      {"measured C", 3, kAny, "in words"},
      {"measured  _ cd", 3, kAny, "a run of blanks and underscores is one"},
      {"cd_api1990", -1, kAny, "a computed column is no input"},
      {"id", -1, kAny, "an id is carried"},
      {"", -1, kAny, "an empty name is carried"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const NameMatch m = match_column_name(c.name, {});
    EXPECT_EQ(m.field, c.field);
    EXPECT_EQ(m.unit, c.unit);
  }
}

TEST(MatchColumnName, ColumnsOptionNamesExactly) {
  // Only fields 0 and 2 get a name. For these the aliases are off and case counts, though blanks
  // around the header's name are still dropped; field 1 stays empty and goes by its aliases.
  ColumnChoice choice;
  choice.names[0] = "Durchmesserverh\xC3\xA4ltnis";
  choice.names[2] = "Re";
  EXPECT_EQ(match_column_name(" Durchmesserverh\xC3\xA4ltnis ", choice).field, 0);
  EXPECT_EQ(match_column_name("beta", choice).field, -1) << "an alias of a named field is carried";
  EXPECT_EQ(match_column_name("re", choice).field, -1) << "the given name, in its own case";
  EXPECT_EQ(match_column_name("Re", choice).field, 2);
  EXPECT_EQ(match_column_name("D", choice).field, 1) << "fields not named keep their aliases";
}

TEST(ParseColumnsOption, Pairs) {
  ColumnChoice choice;
  std::string error;
  // Blanks around a field and its name are dropped, those inside "Re zahl" are kept, and quotes
  // let a name hold the comma that would otherwise end the pair.
  ASSERT_TRUE(
      parse_columns_option("beta=B-Wert, reynolds = Re zahl ,measured=\"C, gem.\"", choice, error))
      << error;
  EXPECT_EQ(choice.names[0], "B-Wert");
  EXPECT_EQ(choice.names[1], "");
  EXPECT_EQ(choice.names[2], "Re zahl");
  EXPECT_EQ(choice.names[3], "C, gem.");
}

TEST(ParseColumnsOption, Refusals) {
  struct Case {
    const char* text;
    const char* error;
    const char* why;
  };
  // Left of the equals sign only the four field names count, not their aliases. A trailing comma
  // opens one more pair, which is empty, hence the "" in the message.
  const Case cases[] = {
      {"beta",
       "--columns takes FIELD=NAME pairs (beta, diameter, reynolds, measured), not \"beta\"",
       "no name"},
      {"cd=x", "--columns: \"cd\" is no field (beta, diameter, reynolds, measured)",
       "an alias is no field"},
      {"beta=", "--columns: beta has an empty name", "empty"},
      {"beta=a,beta=b", "--columns names beta twice", "twice"},
      {"beta=\"a", "a quoted name in --columns does not close", "open quote"},
      {"beta=a,", "--columns takes FIELD=NAME pairs (beta, diameter, reynolds, measured), not \"\"",
       "a trailing comma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ColumnChoice choice;
    // Filled before the call, so that a parser that cleared the names before failing would be
    // caught.
    choice.names[1] = "kept";
    std::string error;
    EXPECT_FALSE(parse_columns_option(c.text, choice, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(choice.names[1], "kept") << "a refused option changes nothing";
  }
}

TEST(AcceptedNames, ListsEveryAliasOfAField) {
  const std::string names = accepted_names(2);
  EXPECT_EQ(names.substr(0, 14), "reynolds, re, ");
  EXPECT_NE(names.find("re_d"), std::string::npos);
  EXPECT_EQ(names.find("beta"), std::string::npos);
  // Each listed name is cut out and matched again, which keeps the list shown to users in step
  // with what is accepted.
  for (int f = 0; f < kNamedFieldCount; ++f) {
    SCOPED_TRACE(f);
    const std::string list = accepted_names(f);
    std::size_t start = 0;
    while (start <= list.size()) {
      // After the last name find gives npos and min turns it into the list's size; start then
      // moves past the end and the loop stops. An empty list would be tried once as an empty name
      // and fail.
      const std::size_t end = std::min(list.find(", ", start), list.size());
      EXPECT_EQ(match_column_name(list.substr(start, end - start), {}).field, f)
          << "every listed name is accepted";
      start = end + 2;
    }
  }
}

}  // namespace
}  // namespace korvin
