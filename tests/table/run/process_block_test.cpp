// A block of whole lines through the row's path: read, evaluated, written or
// summed, with the numbers of its lines.

#include "table/run/process_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "table/plot/plot_sample.h"
#include "table/write/summary.h"
#include "tests/table/expected_rows.h"
#include "tests/table/table_fixtures.h"

namespace korvin {
namespace {

const TableSetup positional = make_setup(TableOptions{}, ColumnMapping{});

// The pipeline writes the fields it read from their own digits; the text
// must be what write_row gives from the singles alone.
TEST(ProcessBlock, FieldsWrittenFromTheirDigitsAsFromTheirSingles) {
  std::mt19937 random(1990);
  std::string input;
  std::string expected;
  const char* const formats[] = {"%.6g", "%.7g", "%.8g", "%.5e", "%.9g", "%.3f"};
  for (int i = 0; i < 5000; ++i) {
    std::string line;
    for (int f = 0; f < 4; ++f) {
      const double v = std::ldexp(static_cast<double>(random()) / 4294967296.0 + 0.5,
                                  static_cast<int>(random() % 60) - 30);
      char field[64];
      std::snprintf(field, sizeof field, formats[random() % 6], random() % 5 == 0 ? -v : v);
      if (f > 0) line += ',';
      line += field;
    }
    input += line + "\n";
    TableRow row;
    FieldList fields;
    std::string error;
    ASSERT_EQ(read_row(line, ColumnMapping{}, row, fields, error), LineKind::kData) << line;
    write_row(row, evaluate_row(row), expected);
  }
  BlockOutput o;
  process_block(positional, input, 1, o);
  EXPECT_EQ(o.out, expected);
  EXPECT_EQ(o.messages.text(), "");
}

TEST(ProcessBlock, SummaryReplacesTheRows) {
  BlockOutput block;
  process_block(make_setup(table_options(true), ColumnMapping{}),
                "0.35,4.00001,200000,0.607\n0.6,0.5,10000,0.64\n0.55,1.939,2.5e6\n", 1, block);
  EXPECT_EQ(block.out, "");
  Summary totals;
  for (const SummaryValues& values : block.summary_values) add_to_summary(totals, values);
  RunOutput o;
  write_summary(totals, OutputFormat::kCsv, o.out);
  // The row without a measured Cd counts for no equation.
  const char* const starts[] = {
      "equation,count,mean,stddev,min,max,rms\n",
      "api1990,2,0.7008381,0.6681319,0.22839755,1.1732787,",
      "api1985,2,1.375975,0.19634919,1.2371352,1.5148149,",
      "asme1984,2,2.116721,1.3588781,1.155849,3.0775928,",
      "iso2003,2,",
  };
  std::size_t at = 0;
  for (const char* start : starts) {
    EXPECT_EQ(o.out.compare(at, std::strlen(start), start), 0) << o.out;
    at = o.out.find('\n', at) + 1;
  }
  EXPECT_EQ(at, o.out.size());
  EXPECT_EQ(block.messages.text(), "");
  EXPECT_FALSE(block.any_rejected);
}

// Whole inches in millimetres give exactly the rows of the inches, the
// diameter column and its name aside.
TEST(Millimetres, GiveExactlyTheRowsOfTheirInches) {
  struct Case {
    const char* mm;
    const char* in;
    const char* written;  // the diameter field as the row writes it back: as written
  };
  const Case cases[] = {
      {"101.6", "4", "101.6"},    {"50.8", "2", "50.8"},         {"152.4", "6", "152.4"},
      {"254", "10", "254"},       {"609.6", "24", "609.6"},      {"762", "30", "762"},
      {"25.4", "1", "25.4"},      {"2.54", "0.1", "2.54"},       {"1066.8", "42", "1066.8"},
      {"-101.6", "-4", "-101.6"}, {"0.1016e3", "4", "0.1016e3"},
  };
  const char* const patterns[] = {"0.35,{},2e5,0.6", "0.6,{},10000,0.64", "0.72,{},3e7"};
  for (const Case& c : cases) {
    for (const char* pattern : patterns) {
      std::string mm_line = pattern, in_line = pattern;
      mm_line.replace(mm_line.find("{}"), 2, c.mm);
      in_line.replace(in_line.find("{}"), 2, c.in);
      SCOPED_TRACE(mm_line);
      const std::vector<std::string> mm_lines =
          split(run_text(mm_line, table_options(false, true)).out, '\n');
      const std::vector<std::string> in_lines =
          split(run_text(in_line, table_options(false, false)).out, '\n');
      ASSERT_EQ(mm_lines.size(), 3u);
      ASSERT_EQ(in_lines.size(), 3u);
      EXPECT_EQ(mm_lines[0], "beta,diameter_mm" + in_lines[0].substr(13));
      std::vector<std::string> mm_fields = split(mm_lines[1], ',');
      std::vector<std::string> in_fields = split(in_lines[1], ',');
      EXPECT_EQ(mm_fields[1], c.written);
      EXPECT_EQ(in_fields[1], c.in);
      mm_fields[1] = in_fields[1] = "";
      EXPECT_EQ(mm_fields, in_fields);
    }
  }
}

// A block's lines carry the numbers that follow its first line, whatever
// their ends; its output holds nothing of the block before it.
TEST(ProcessBlock, LineNumbersAndAFreshOutputPerBlock) {
  BlockOutput o;
  process_block(positional, "bad\n", 1, o);
  ASSERT_TRUE(o.any_rejected);
  const std::string overlong(kMaxLineLength + 1, '7');
  process_block(positional, "0.35,4,2e5\r\n\rx\n0.5,2\r" + overlong + "\n0.5,2,1e4", 41, o);
  EXPECT_EQ(o.messages.text(),
            "korvin-table: line 43: expected 3 or 4 fields (beta,diameter,reynolds[,measured]), "
            "found 1\n"
            "korvin-table: line 44: expected 3 or 4 fields (beta,diameter,reynolds[,measured]), "
            "found 2\n"
            "korvin-table: line 45: line is longer than 65536 characters\n");
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 2) << "two rows, the last without end";
  EXPECT_TRUE(o.any_rejected);
  process_block(positional, "0.35,4,2e5,0.6\n", 99, o);
  EXPECT_EQ(o.messages.text(), "");
  EXPECT_FALSE(o.any_rejected);
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1);
  EXPECT_TRUE(o.summary_values.empty()) << "rows are written, not summed";
}

// The plot points carry their line numbers; rows without a measured Cd give
// none. With --summary the points are kept all the same.
TEST(ProcessBlock, PlotPointsOfTheRowsWithAResidual) {
  TableOptions options = table_options(true);
  options.plot_path = "x.svg";
  BlockOutput o;
  process_block(make_setup(options, ColumnMapping{}), "0.5,6,1e6,0.6\n0.5,6,1e6\n0.5,6,2e6,0.6\n",
                10, o);
  EXPECT_EQ(plot_point_total(o.plot_points), 2 * kAllEquations);
  const auto points = plot_values(o.plot_points, kApi1990);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].x, 1e6);
  EXPECT_EQ(points[1].x, 2e6);
  EXPECT_EQ(plot_totals(o.plot_points, kApi1990).count, 2);
  ASSERT_EQ(o.summary_values.size(), 2u) << "the rows with a measured Cd";
  EXPECT_EQ(o.summary_values[0].present, (1u << kAllEquations) - 1);
  process_block(positional, "0.5,6,1e6,0.6\n", 1, o);
  EXPECT_EQ(plot_point_total(o.plot_points), 0) << "no plot asked for";
}

// Each point has what its panel draws: x on the axis asked for, whether the
// row lies inside the equation's limits, and the ISO uncertainty.
TEST(ProcessBlock, PlotPointsCarryTheirAxisLimitsAndUncertainty) {
  struct Case {
    PlotAxis axis;
    bool diameter_mm;
    const char* line;
    double x;
    bool inside[kAllEquations];
    double uncertainty;
    const char* why;
  };
  // The ISO uncertainty of C: 0.5 % for beta 0.2 to 0.6 (ISO 5167-2:2003,
  // 5.3.3.1), (1.667 beta - 0.5) % above; 0.72 gives 0.70024 %.
  const Case cases[] = {
      {PlotAxis::kReynolds, false, "0.5,6,1e6,0.6", 1e6, {true, true, true, true}, 0.5, "Re"},
      {PlotAxis::kBeta, false, "0.5,6,1e6,0.6", 0.5, {true, true, true, true}, 0.5, "beta"},
      {PlotAxis::kDiameter, false, "0.5,6,1e6,0.6", 6, {true, true, true, true}, 0.5, "D, in"},
      {PlotAxis::kDiameter,
       true,
       "0.5,152.4,1e6,0.6",
       152.4,
       {true, true, true, true},
       0.5,
       "D, mm"},
      {PlotAxis::kReynolds,
       false,
       "0.72,6,1e6,0.6",
       1e6,
       {true, false, true, true},
       0.70024,
       "beta above the API 1985 limit"},
      {PlotAxis::kReynolds,
       false,
       "0.5,1.5,1e6,0.6",
       1e6,
       {false, false, false, false},
       0,
       "D of 1.5 in, below every limit: no ISO uncertainty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TableOptions options;
    options.plot_path = "x.png";
    options.plot_x = c.axis;
    ColumnMapping mapping;
    mapping.diameter_mm = c.diameter_mm;
    BlockOutput o;
    process_block(make_setup(options, mapping), std::string(c.line) + "\n", 3, o);
    for (int e = 0; e < kAllEquations; ++e) {
      SCOPED_TRACE(kEquations[e].id);
      const auto points = plot_values(o.plot_points, e);
      ASSERT_EQ(points.size(), 1u);
      EXPECT_DOUBLE_EQ(points[0].x, c.x);
      EXPECT_EQ(points[0].inside_limits, c.inside[e]);
      EXPECT_NEAR(points[0].uncertainty, e == kIso2003 ? c.uncertainty : 0, 1e-9);
    }
  }
}

// A plot grouped by the column "meter" of a header that leads with it.
TableSetup plot_by_meter(const char* plot_by) {
  TableOptions options;
  options.plot_path = "x.svg";
  options.plot_by = plot_by;
  ColumnMapping mapping;
  std::string error;
  EXPECT_TRUE(read_header({"meter", "beta", "diameter", "reynolds", "measured"}, mapping, error))
      << error;
  TableSetup setup = make_setup(options, mapping);
  EXPECT_TRUE(find_plot_group_field(setup, error)) << error;
  return setup;
}

TEST(ProcessBlock, PlotGroupsAreTheValuesOfThePlotByColumn) {
  const TableSetup setup = plot_by_meter("Meter");
  BlockOutput o;
  process_block(setup, "FT-2,0.5,6,1e6,0.6\nFT-1,0.5,6,2e6,0.6\n\"FT-2\",0.5,6,3e6,0.6\n", 2, o);
  EXPECT_EQ(plot_group_names(o.plot_points), (std::vector<std::string>{"FT-1", "FT-2"}));
  std::vector<std::uint32_t> groups;
  for (const PlotValue& v : plot_values(o.plot_points, kIso2003)) groups.push_back(v.group);
  EXPECT_EQ(groups, (std::vector<std::uint32_t>{1, 0, 1})) << "a quoted value is the same name";
}

// A row whose points the cuts already refuse has its residuals counted, but
// its group is not looked up: only the names of kept points are known.
TEST(ProcessBlock, PlotGroupsOfRefusedRowsAreNotLookedUp) {
  TableSetup setup = plot_by_meter("meter");
  // Lines 2 to 5; the cut keeps the lines whose keys are at or below line 3's.
  const std::uint64_t cut = plot_key(3);
  for (auto& c : setup.plot_cuts->cut) c.store(cut);
  std::vector<std::string> kept;
  const char* names[] = {"FT-2", "FT-3", "FT-4", "FT-5"};
  for (long long line = 2; line <= 5; ++line)
    if (plot_key(line) <= cut) kept.push_back(names[line - 2]);
  ASSERT_LT(kept.size(), 4u) << "the case needs a refused line";
  BlockOutput o;
  process_block(setup,
                "FT-2,0.5,6,1e6,0.6\nFT-3,0.5,6,2e6,0.6\nFT-4,0.5,6,3e6,0.6\nFT-5,0.5,6,4e6,0.6\n",
                2, o);
  EXPECT_EQ(plot_totals(o.plot_points, kIso2003).count, 4) << "every residual counted";
  EXPECT_EQ(o.plot_points.groups, kept);
  EXPECT_EQ(plot_group_names(o.plot_points), kept);
  EXPECT_EQ(plot_values(o.plot_points, kIso2003).size(), kept.size());
}

TEST(ProcessBlock, PlotByAColumnTheInputLacksIsRefused) {
  struct Case {
    std::vector<std::string_view> header;  // none: positional
    const char* column;
    const char* error;
    const char* why;
  };
  const Case cases[] = {
      {{"beta", "diameter", "reynolds", "lab", "date"},
       "meter",
       "--plot-by=meter: the input has no column of that name (its other columns: lab, date)",
       "another name"},
      {{"beta", "diameter", "reynolds"},
       "beta",
       "--plot-by=beta: the input has no column of that name (it carries no other columns)",
       "a column the equations read"},
      {{}, "meter", "--plot-by=meter: the input has no header to name its columns", "no header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TableOptions options;
    options.plot_path = "x.pdf";
    options.plot_by = c.column;
    ColumnMapping mapping;
    std::string error;
    if (!c.header.empty()) {
      ASSERT_TRUE(read_header(c.header, mapping, error)) << error;
    }
    TableSetup setup = make_setup(options, mapping);
    EXPECT_FALSE(find_plot_group_field(setup, error));
    EXPECT_EQ(error, c.error);
  }
  TableSetup without = make_setup(TableOptions{}, ColumnMapping{});
  std::string error;
  EXPECT_TRUE(find_plot_group_field(without, error)) << "nothing asked for";
  TableOptions no_plot;
  no_plot.plot_by = "meter";
  TableSetup unplotted = make_setup(no_plot, ColumnMapping{});
  EXPECT_TRUE(find_plot_group_field(unplotted, error))
      << "--plot-by without a plot is not looked at";
}

}  // namespace
}  // namespace korvin
