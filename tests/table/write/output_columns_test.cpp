// The output columns of a row: their names, the shortest texts and empty
// fields, the limits and the uncertainty, and the carried columns.

#include "table/write/output_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "models/status.h"
#include "tests/table/table_fixtures.h"

namespace korvin {
namespace {

TEST(WriteRow, ShortestTextAndEmptyFields) {
  RowResult r;
  r.equation[kApi1990].cd = 0.6f;
  r.equation[kApi1990].has_cd = true;
  r.equation[kApi1990].residual = -0.0f;
  r.equation[kApi1990].has_residual = true;
  r.status_api1990 = STATUS_OK;
  r.status_api1985_asme1984 = STATUS_BETA_RANGE;
  std::string out = "kept,";
  write_row({0.35f, 4.00001f, 2e5f, 0, false}, r, out);
  EXPECT_EQ(out, "kept,0.35,4.00001,2e+05,,0.6,,,,-0,,,,0,103,,,,,\n");

  r.equation[kApi1985].cd = 1.17549435e-38f;
  r.equation[kAsme1984].cd = 3.4028235e38f;
  r.equation[kApi1985].has_cd = r.equation[kAsme1984].has_cd = true;
  r.equation[kApi1985].residual = 123456.79f;
  r.equation[kApi1985].has_residual = true;
  r.equation[kIso2003].cd = 0.1 + 0.2;
  r.equation[kIso2003].has_cd = true;
  r.equation[kIso2003].residual = -1e-300;
  r.equation[kIso2003].has_residual = true;
  r.uncertainty_iso2003 = 0.7 - 0.15;
  r.has_uncertainty_iso2003 = true;
  out.clear();
  write_row({0.001f, 0.1f, 100.0f, 1e-30f, true}, r, out);
  EXPECT_EQ(out,
            "0.001,0.1,100,1e-30,0.6,1.1754944e-38,3.4028235e+38,0.30000000000000004,-0,"
            "123456.79,,-1e-300,0,103,,,,,0.55\n");
}

// Each limits column lists the conditions its equation fails, in the order of
// the limits table; the uncertainty is written to four decimals.
TEST(WriteRow, LimitsAndUncertainty) {
  const auto row_text = [](const char* line, bool mm = false) {
    TableRow row;
    std::string error;
    EXPECT_EQ(read_positional_row(line, row, error, mm), LineKind::kData) << error;
    std::string out;
    write_row(row, evaluate_row(row), out);
    return out.substr(out.find(",0,0,") + 5);
  };
  EXPECT_EQ(row_text("0.5,6,1e6"), ",,,,0.5\n");
  EXPECT_EQ(row_text("0.05,1,100"),
            "beta<0.1;D<2in;d<0.45in;Re<4000,beta<0.15;D<1.667in,beta<0.2;D<50mm;d<12.5mm,"
            "beta<0.1;D<50mm;d<12.5mm;Re<5000,\n");
  // 1.667 * 0.7 - 0.5, plus 0.9 (0.75 - 0.7) (2.8 - 2) for D, plus 0.5 for Re
  EXPECT_EQ(row_text("0.7,2,9000"), ",,Re<1260*beta^2*D_mm,,1.2029\n");
  EXPECT_EQ(row_text("0.74,1000,1e6", true), ",beta>0.7;D>29.25in,D>760mm,,0.7336\n");
}

TEST(OutputNames, ComputedThenCarried) {
  ColumnMapping layout;
  std::string joined;
  for (const std::string& n : output_names(layout)) joined += n + ",";
  joined.back() = '\n';
  EXPECT_EQ(joined, kTableHeader);
  layout.carried = {0, 5};
  layout.carried_names = {"id", "date"};
  const std::vector<std::string> names = output_names(layout);
  ASSERT_EQ(names.size(), 21u);
  EXPECT_EQ(names[19], "id");
  EXPECT_EQ(names[20], "date");
  layout.diameter_mm = true;
  EXPECT_EQ(output_names(layout)[1], "diameter_mm") << "the diameter keeps its unit";
}

// A solved row's columns stand between the computed and the carried ones.
TEST(OutputNames, SolvedColumns) {
  struct Case {
    std::vector<std::string_view> header;
    const char* first_solved;
    std::size_t count;
    const char* why;
  };
  const Case cases[] = {
      {{"id", "dp", "rho1", "mu", "bore", "diameter"}, "qm_api1990", 14, "the flow"},
      {{"id", "qm", "rho1", "mu", "bore", "diameter"}, "dp_api1990", 14, "the dp"},
      {{"id", "qm", "dp", "rho1", "mu", "diameter"}, "bore_api1990", 18, "the bore and beta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ColumnMapping layout;
    std::string error;
    ASSERT_TRUE(read_header(c.header, layout, error)) << error;
    const std::vector<std::string> names = output_names(layout);
    // After the columns of raw rows, of which the uncertainty of the measured
    // C is the last.
    const auto at = std::find(names.begin(), names.end(), "uncertainty_measured");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(*(at + 1), c.first_solved);
    EXPECT_EQ(*(at + 1 + static_cast<long>(c.count) - 2), "pressure_loss");
    EXPECT_EQ(*(at + 1 + static_cast<long>(c.count) - 1), "uncertainty_qm_iso2003");
    EXPECT_EQ(*(at + 1 + static_cast<long>(c.count)), "id") << "then the carried columns";
    EXPECT_EQ(*(at + 2 + static_cast<long>(c.count)), c.header[1]) << "the raw ones among them";
    EXPECT_NE(std::find(names.begin(), names.end(), "difference_asme1984"), names.end());
  }
}

// A row that leaves out trailing fields under a header: its carried cells
// past the end are empty texts.
TEST(RowCells, CarriedFieldsOfAShortRow) {
  ColumnMapping layout;
  std::string error;
  ASSERT_TRUE(
      read_header({"id", "beta", "diameter", "reynolds", "measured", "note"}, layout, error));
  FieldList fields;
  TableRow row;
  ASSERT_EQ(read_row("P1, 0.35,4.00001,200000", layout, row, fields, error), LineKind::kData)
      << error;
  EXPECT_FALSE(row.has_measured);
  std::vector<OutputCell> cells;
  output_cells(layout, row, evaluate_row(row), fields, cells);
  ASSERT_EQ(cells.size(), 21u);
  EXPECT_EQ(cells[19].kind, CellKind::kText);
  EXPECT_EQ(cells[19].text, "P1");
  EXPECT_EQ(cells[20].kind, CellKind::kText);
  EXPECT_EQ(cells[20].text, "");
  EXPECT_EQ(read_row("P1,0.35,4", layout, row, fields, error), LineKind::kBad);
  EXPECT_EQ(error, "expected 6 fields, as the header names, found 3");
  EXPECT_EQ(read_row("P1,0.35,4,2e5,0.6,x,y", layout, row, fields, error), LineKind::kBad);
  EXPECT_EQ(error, "expected 6 fields, as the header names, found 7");
}

}  // namespace
}  // namespace korvin
