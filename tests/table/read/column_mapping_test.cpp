// The column mapping of a header: names in any order and case, the unit of
// the diameter, and the headers that cannot be mapped.

#include "table/read/column_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace korvin {
namespace {

TEST(ReadHeader, NamesInAnyOrderAndCase) {
  struct Case {
    std::vector<std::string_view> names;
    std::size_t beta, diameter, reynolds, measured;
    bool mm;
    std::vector<std::size_t> carried;
    std::vector<std::string> carried_names;
    const char* why;
  };
  const Case cases[] = {
      {{"beta", "diameter", "reynolds", "measured"}, 0, 1, 2, 3, false, {}, {}, "the plain names"},
      {{"diameter", "beta", "reynolds"},
       1,
       0,
       2,
       kNoColumn,
       false,
       {},
       {},
       "another order, no measured Cd"},
      {{" Re_D ", "B", "D", "Cd"}, 1, 2, 0, 3, false, {}, {}, "short names, capitals, blanks"},
      {{"id", "R", "d", "b", "when"},
       3,
       2,
       1,
       kNoColumn,
       false,
       {0, 4},
       {"id", "when"},
       "carried columns around them"},
      {{"", "BETA", "Diameter_MM", "RE", "Measured_Cd"},
       1,
       2,
       3,
       4,
       true,
       {0},
       {""},
       "millimetres, R's row names column"},
      {{"beta", "diameter_in", "reynolds", "m", " Note "},
       0,
       1,
       2,
       3,
       false,
       {4},
       {"Note"},
       "inches named, carried name trimmed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ColumnMapping layout;
    std::string error;
    ASSERT_TRUE(read_header(c.names, layout, error)) << error;
    EXPECT_TRUE(layout.header);
    EXPECT_EQ(layout.field_count, c.names.size());
    EXPECT_EQ(layout.column[kBetaInput], c.beta);
    EXPECT_EQ(layout.column[kDiameterInput], c.diameter);
    EXPECT_EQ(layout.column[kReynoldsInput], c.reynolds);
    EXPECT_EQ(layout.column[kMeasuredInput], c.measured);
    EXPECT_EQ(layout.diameter_mm, c.mm);
    EXPECT_EQ(layout.carried, c.carried);
    EXPECT_EQ(layout.carried_names, c.carried_names);
  }
}

// The unit the user chose holds unless the header names one.
TEST(ReadHeader, UnitOfTheDiameter) {
  struct Case {
    std::string_view diameter;
    bool chosen_mm;
    bool mm;
    const char* why;
  };
  const Case cases[] = {
      {"diameter", false, false, "inches by default"},
      {"D", true, true, "a plain name keeps millimetres chosen"},
      {"diameter_mm", false, true, "the header says millimetres"},
      {"Diameter_In", true, false, "the header says inches"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ColumnMapping layout;
    layout.diameter_mm = c.chosen_mm;
    std::string error;
    ASSERT_TRUE(read_header({"beta", c.diameter, "reynolds"}, layout, error)) << error;
    EXPECT_EQ(layout.diameter_mm, c.mm);
  }
}

TEST(ReadHeader, RefusesWhatCannotBeMapped) {
  struct Case {
    std::vector<std::string_view> names;
    const char* error;
    const char* why;
  };
  const Case cases[] = {
      {{"beta", "diameter"},
       "the header has no column for reynolds (it needs beta, diameter and reynolds; measured is "
       "optional)",
       "no reynolds"},
      {{"measured", "id"},
       "the header has no column for beta, diameter, reynolds (it needs beta, diameter and "
       "reynolds; measured is optional)",
       "all three missing, all named"},
      {{"beta", "d", "diameter_mm", "r"},
       "the header names diameter twice (columns 2 and 3)",
       "inches and millimetres both"},
      {{"cd", "beta", "d", "r", "measured"},
       "the header names measured twice (columns 1 and 5)",
       "two measured columns"},
      {{"diameter (in)", "beta", "reynolds"},
       "the header has no column for diameter (it needs beta, diameter and reynolds; measured is "
       "optional)",
       "a name that is no alias is carried, not guessed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ColumnMapping layout;
    std::string error;
    EXPECT_FALSE(read_header(c.names, layout, error));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(layout.header) << "a refused header leaves the layout alone";
  }
}

}  // namespace
}  // namespace korvin
