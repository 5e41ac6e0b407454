// The output columns of a row: their names, the shortest texts and empty
// fields, the limits and the uncertainty, and the carried columns.

#include "table/write/output_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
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

// Written straight into the record, a row gives the same bytes as through
// its cells, in every style: the echoed input numbers (short, long, not JSON
// as written, copied from the line in one piece or not), rows made without their texts, empty,
// non-finite and rounded-away figures, codes of one digit and more, limits that a ';' or JSON must
// quote, carried texts that need quotes or escapes (and a long key), raw rows and the solved
// columns.
TEST(WriteOutputRecord, SameBytesAsThroughCells) {
  struct Row {
    std::vector<std::string_view> header;  // empty: no header
    std::string line;
    const char* why;
  };
  const Row rows[] = {
      {{}, "0.35,4.00001,200000,0.6", "echoed input numbers"},
      {{}, " +.35 , 004. ,2.E5,0.60", "echoed numbers that JSON writes otherwise"},
      {{}, "0.350000000000000000000000000000000001,4,2e5,0.6", "an input number past 32"},
      {{}, "0.35" + std::string(6000, '0') + "1,4,2e5,0.6", "one past the room of a row"},
      {{}, "0.05,1,100,0.6", "failed limits, joined by ';'"},
      // JSON Lines copies inputs after their keys where every one is a JSON
      // number of 4 to 15 characters, and goes field by field where one is
      // not, after the others were copied.
      {{}, "0.3500,4.00001,200000,0.6000", "every input a JSON number as written"},
      {{}, "-0.0,4.00001,200000", "negative zero, no measured Cd"},
      {{}, "0.3500,4.00001,200000,.600", "the last input without a digit before its point"},
      {{}, "0.3500,04.0001,200000,0.6000", "a leading zero in the second"},
      {{}, "0.3500,4.0001,200000.,0.6000", "a bare point at the end"},
      {{}, "0.3500,4.0001,1.E+05,0.6000", "a bare point before an exponent"},
      {{}, "0.3500,4.0001,1234567.E5,0.6000", "a bare point at the end of the first word"},
      {{}, "0.3500,4.0001,12345678901234.,0.6000", "15 characters, a bare point last"},
      {{}, "0.3500,4.0001,1234567890123456,0.6000", "16 characters, the general way"},
      {{}, "+0.3500,4.0001,2e+05,0.6000", "a plus in front"},
      // The input numbers copied from the line in one piece, where the line
      // holds them as the record writes them, by pieces of 16 bytes: at
      // each length around the pieces' ends, and past the longest.
      {{}, "0.5,4,1e5,0.6", "inputs of fewer bytes than a piece"},
      {{}, "0.35,4.00001,200000", "three inputs, no measured Cd"},
      {{}, "0.35,4.00001,200000,", "three inputs, an empty measured Cd"},
      {{}, "0.35,4.00001,200000,None", "three inputs, a missing measured Cd"},
      {{}, "0.5,4,1e5", "three inputs of fewer bytes than a piece"},
      {{}, "0.3,4.01,2e5,0.6", "inputs of one piece"},
      {{}, "0.35,4.01,2e5,0.6", "inputs of one piece and a byte"},
      {{}, "0.3512345,4.012345,200000.5,0.612", "inputs of two pieces and a byte"},
      {{}, "0.35111111111111,4.00001,200000.555555555555,0.6", "inputs of three pieces"},
      {{}, "0.351111111111111,4.00001,200000.555555555555,0.6", "three pieces and a byte"},
      {{}, "0.3511111111111111111111,4.00001,200000.55555555555555555555,0.6", "four pieces"},
      {{},
       "0.35111111111111111111111,4.00001,200000.55555555555555555555,0.6",
       "inputs past four pieces"},
      {{"diameter", "beta", "reynolds", "measured"},
       "4.00001,0.35,200000,0.6",
       "inputs in another order than the record's"},
      {{"beta", "diameter", "x", "reynolds", "measured"},
       "0.35,4.00001,7,200000,0.6",
       "another field among the inputs"},
      {{}, "0.7,2,9000", "no measured Cd, one limit failed"},
      {{}, "0.74,1000,1e6", "limits of the large end"},
      {{"id", "beta", "diameter", "reynolds", "measured", "note"},
       "\"a,b\",0.35,4,2e5,,\"say \"\"hi\"\";\tx\"",
       "carried texts with separators, quotes and a tab"},
      {{"id", "beta", "diameter", "reynolds", "measured", "note"},
       "P1,0.35,4,2e5",
       "carried fields past the end of a short row"},
      {{"beta", "diameter", "reynolds", "a_carried_column_named_longer_than_a_piece"},
       "0.5,6,1e6, x\xc3\xa9 ",
       "a long key, a text beyond ASCII with blanks around"},
      {{"run", "qm [kg/s]", "dp [mbar]", "p1 [bar]", "rho1", "mu [cP]", "kappa", "bore [mm]",
        "diameter [mm]", "temperature [degC]", "bore_material", "pipe_material", "taps"},
       "W1,2.0,12.29,3.0,998.2,1.002,,50.8,102.26,20,316,carbon steel,flange",
       "a raw row"},
      {{"run", "dp [mbar]", "p1 [bar]", "temperature", "rho1", "mu [cP]", "kappa", "bore [mm]",
        "bore_material", "diameter [mm]", "pipe_material"},
       "1,12.5,40,10,33.1,0.0112,1.31,76.2,316,146.36,carbon steel",
       "a solved row"},
  };
  const RecordStyle styles[] = {
      {OutputFormat::kCsv, {}},
      {OutputFormat::kCsv, csv_style(';', true)},
      {OutputFormat::kCsv, csv_style(';', false)},
      {OutputFormat::kCsv, csv_style('|', false)},
      {OutputFormat::kCsv, csv_style('\t', false)},
      {OutputFormat::kTsv, {}},
      {OutputFormat::kJsonLines, {}},
  };
  const auto same_bytes = [&](const ColumnMapping& mapping, const TableRow& row,
                              const RowResult& result, const FieldList& fields) {
    for (const RecordStyle& style : styles) {
      SCOPED_TRACE(std::string("separator ") + style.csv.separator + " format " +
                   std::to_string(static_cast<int>(style.format)));
      const RecordLayout layout(style, output_names(mapping));
      std::vector<OutputCell> cells;
      std::string through_cells = "kept\n";
      output_cells(mapping, row, result, fields, cells);
      write_record(layout, cells.data(), through_cells);
      std::string direct = "kept\n";
      write_output_record(layout, mapping, row, result, fields, cells, direct);
      EXPECT_EQ(direct, through_cells);
    }
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    ColumnMapping mapping;
    std::string error;
    if (!r.header.empty()) {
      ASSERT_TRUE(read_header(r.header, mapping, error)) << error;
    }
    FieldList fields;
    TableRow row;
    ASSERT_EQ(read_row(r.line, mapping, row, fields, error), LineKind::kData) << error;
    same_bytes(mapping, row, evaluate_row(row), fields);
  }

  // Numbers read with a decimal comma keep it in their texts: written with a
  // point, or with the comma of a decimal-comma style.
  {
    SCOPED_TRACE("input numbers with a decimal comma");
    ColumnMapping mapping;
    mapping.line.dialect.separator = ';';
    mapping.line.decimal_comma = true;
    FieldList fields;
    TableRow row;
    std::string error;
    ASSERT_EQ(read_row("0,35;4,00001;2e5;0,6", mapping, row, fields, error), LineKind::kData)
        << error;
    ASSERT_EQ(row.text[kBetaInput], "0,35");
    same_bytes(mapping, row, evaluate_row(row), fields);
  }

  // Read from TSV, the inputs are joined by tabs: copied in one piece into
  // TSV (and CSV with a tab), each on its own into CSV.
  {
    SCOPED_TRACE("input numbers read from TSV");
    ColumnMapping mapping;
    mapping.line.dialect.separator = '\t';
    FieldList fields;
    TableRow row;
    std::string error;
    ASSERT_EQ(read_row("0.35\t4.00001\t200000\t0.6", mapping, row, fields, error), LineKind::kData)
        << error;
    same_bytes(mapping, row, evaluate_row(row), fields);
  }

  // Rows made without their texts, with figures no equation gives.
  TableRow made{0.35f, 4.00001f, 2e5f, 0.6f, true};
  RowResult r = evaluate_row(made);
  r.equation[kApi1990].cd = std::numeric_limits<double>::infinity();
  r.equation[kApi1985].residual = std::numeric_limits<double>::quiet_NaN();
  r.equation[kIso2003].cd = -0.0;
  r.equation[kIso2003].residual = 1e300;
  r.status_api1990 = -7;
  r.status_api1985_asme1984 = 12345;
  r.uncertainty_iso2003 = 1e305;  // rounded to four decimals: infinite
  {
    SCOPED_TRACE("figures no equation gives, a row without texts");
    same_bytes(ColumnMapping{}, made, r, FieldList{});
  }
  made.decimal[kBetaInput] = {35, -2};
  made.measured = -0.6f;
  made.decimal[kMeasuredInput] = {6, -1};
  r.uncertainty_iso2003 = 12345678.9;  // past the digits kept
  {
    SCOPED_TRACE("input digits known, a negative one; a large uncertainty");
    same_bytes(ColumnMapping{}, made, r, FieldList{});
  }
}

}  // namespace
}  // namespace korvin
