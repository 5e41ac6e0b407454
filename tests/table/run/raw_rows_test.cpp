// Raw calibration rows through the whole run: reduced, evaluated and written,
// and the reduced rows they write giving the same results again.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/table/table_fixtures.h"

namespace korvin {
namespace {

using Record = std::map<std::string, std::string>;

// The CSV output (no field of these tests is quoted) as records by name.
std::vector<Record> records(const std::string& csv) {
  std::vector<std::string> lines = split(csv, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::vector<Record> out;
  if (lines.empty()) return out;
  const std::vector<std::string> names = split(lines[0], ',');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = split(lines[i], ',');
    Record r;
    for (std::size_t c = 0; c < names.size() && c < cells.size(); ++c) r[names[c]] = cells[c];
    out.push_back(r);
  }
  return out;
}

// Water and gas; flange, corner and D and D/2 taps; with and without the
// thermal correction; SI and US units; p1 and p2. Invented values.
constexpr std::string_view kRawInput =
    "qm,dp,p1,p2,rho1,mu,kappa,bore,diameter,temperature,bore_material,pipe_alpha,taps\n"
    "8.9424,25000,500000,,998.2,0.001002,,2.01378,4.02756,,,,flange\n"
    "8.9424,25000,,475000,998.2,0.001002,,2.01378,4.02756,60,316,1.116e-5,corner\n"
    "0.0574,40000,4000000,,32.1,1.1e-5,1.3,6,12,,,,D-D/2\n"
    "0.0574,40000,4000000,,32.1,1.1e-5,1.3,6,12,-10,monel,1.116e-5,\n"
    "0.012,1000,100000,,1.1646,1.85e-5,1.4,0.874,2.909,,,,flange\n";

constexpr std::string_view kUsInput =
    "qm [lb/h],dp (inH2O),p1_psia,rho1 [lb/ft3],mu [cP],kappa,bore [in],D [in],"
    "temperature [degF],bore_material,pipe_material,taps\n"
    "38465,100,600,2.05,0.011,1.3,3.5,7.981,100,304,carbon steel,flange\n"
    "38465,100,600,2.05,0.011,1.3,3.5,7.981,,,,corner\n"
    "58290,244.0,72.06,61.85,1.035,,1.4879,7.3807,140,316,carbon steel,D-D/2\n";

// Each raw row's reduced fields, as written, fed back as a reduced row (with
// its taps) give the same Cds, residuals, statuses and the same limits but
// for the expansibility's, which only the raw row knows.
void expect_round_trip(std::string_view raw, const TableOptions& options) {
  const RunOutput first = run_text(std::string(raw), options);
  ASSERT_EQ(first.err, "");
  const std::vector<Record> raw_rows = records(first.out);
  ASSERT_FALSE(raw_rows.empty());
  // In the unit the header or the command line chose.
  const std::string diameter = raw_rows[0].count("diameter_mm") ? "diameter_mm" : "diameter";
  std::string reduced = std::string("beta,") +
                        (diameter == "diameter" ? "diameter_in" : "diameter_mm") +
                        ",reynolds,measured,taps\n";
  for (const Record& r : raw_rows) {
    const std::string taps = r.count("taps") && !r.at("taps").empty() ? r.at("taps") : "flange";
    reduced += r.at("beta") + "," + r.at(diameter) + "," + r.at("reynolds") + "," +
               r.at("measured") + "," + taps + "\n";
  }
  TableOptions reduced_options = options;
  reduced_options.taps = Taps::kFlange;  // the taps column says them
  const RunOutput second = run_text(reduced, reduced_options);
  ASSERT_EQ(second.err, "");
  const std::vector<Record> reduced_rows = records(second.out);
  ASSERT_EQ(reduced_rows.size(), raw_rows.size());
  for (std::size_t i = 0; i < raw_rows.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i + 1 << ": " << reduced);
    const Record& a = raw_rows[i];
    const Record& b = reduced_rows[i];
    for (const char* e : {"api1990", "api1985", "asme1984", "iso2003"}) {
      for (const std::string column : {"cd_", "residual_"}) {
        EXPECT_EQ(a.at(column + e), b.at(column + e)) << column + e;
      }
      std::string limits = a.at(std::string("limits_") + e);
      for (const std::string_view p : {";p2/p1<0.75", "p2/p1<0.75"}) {
        const std::size_t at = limits.find(p);
        if (at != std::string::npos) limits.erase(at, p.size());
      }
      EXPECT_EQ(limits, b.at(std::string("limits_") + e)) << e;
    }
    for (const char* c : {"status_api1990", "status_api1985_asme1984", "uncertainty_iso2003"}) {
      if (a.at("epsilon") == "1" || std::string(c) != "uncertainty_iso2003") {
        EXPECT_EQ(a.at(c), b.at(c)) << c;
      }
    }
  }
}

TEST(RawRows, ReducedRowsGiveTheSameResults) {
  for (const bool mm : {false, true}) {
    for (const Expansibility form : {Expansibility::kIso2003, Expansibility::k1991}) {
      SCOPED_TRACE(testing::Message() << (mm ? "mm" : "in") << ", expansibility "
                                      << (form == Expansibility::kIso2003 ? 2003 : 1991));
      TableOptions options = table_options(false, mm);
      options.expansibility = form;
      expect_round_trip(kRawInput, options);
      expect_round_trip(kUsInput, options);
    }
  }
}

TEST(RawRows, ColumnsOfTheReduction) {
  const RunOutput o = run_text(std::string(kRawInput), table_options());
  ASSERT_EQ(o.err, "");
  const std::string header = o.out.substr(0, o.out.find('\n'));
  EXPECT_EQ(header.rfind("beta,diameter,reynolds,measured,bore,epsilon,cd_api1990,", 0), 0u)
      << header;
  EXPECT_NE(
      header.find(",uncertainty_iso2003,uncertainty_measured,qm,dp,p1,p2,rho1,mu,kappa,temperature,"
                  "bore_material,pipe_alpha,taps"),
      std::string::npos)
      << "the raw columns carried, but the bore and the diameter: " << header;
  const std::vector<Record> rows = records(o.out);
  ASSERT_EQ(rows.size(), 5u);
  // Row 1: water, as measured: beta 0.5 exactly, epsilon 1.
  EXPECT_EQ(rows[0].at("beta"), "0.5");
  EXPECT_EQ(rows[0].at("bore"), "2.01378");
  EXPECT_EQ(rows[0].at("epsilon"), "1");
  EXPECT_EQ(rows[0].at("limits_api1990"), "");
  // Row 2: 60 degC: the bore grows with the 316 plate (by 40 K x 1.665e-5),
  // corner taps empty the API fields and say why.
  EXPECT_NEAR(std::stod(rows[1].at("bore")), 2.01378 * (1 + 40 * 1.665e-5), 1e-15);
  EXPECT_EQ(rows[1].at("cd_api1990"), "");
  EXPECT_EQ(rows[1].at("cd_api1985"), "");
  EXPECT_NE(rows[1].at("cd_asme1984"), "");
  EXPECT_EQ(rows[1].at("limits_api1990"), "taps!=flange");
  EXPECT_EQ(rows[1].at("limits_api1985"), "taps!=flange");
  EXPECT_EQ(rows[1].at("status_api1990"), "102");
  // Row 3: gas with p2/p1 = 0.99; row 4 takes the command line's taps.
  EXPECT_NE(rows[2].at("epsilon"), "1");
  EXPECT_EQ(rows[3].at("limits_api1990"), "") << "flange taps by default";
}

TEST(RawRows, CommandLineTapsAndExpansibility) {
  const std::string one_gas_row =
      "qm,dp,p1,rho1,mu,kappa,bore,diameter\n0.0574,40000,400000,32.1,1.1e-5,1.3,6,12\n";
  TableOptions corner = table_options();
  corner.taps = Taps::kCorner;
  TableOptions older = table_options();
  older.expansibility = Expansibility::k1991;
  const Record plain = records(run_text(one_gas_row, table_options()).out).at(0);
  const Record by_corner = records(run_text(one_gas_row, corner).out).at(0);
  const Record by_1991 = records(run_text(one_gas_row, older).out).at(0);
  EXPECT_EQ(by_corner.at("limits_api1990"), "taps!=flange");
  EXPECT_NE(by_corner.at("cd_iso2003"), plain.at("cd_iso2003"));
  EXPECT_EQ(by_corner.at("measured"), plain.at("measured"));
  EXPECT_NE(by_1991.at("epsilon"), plain.at("epsilon"));
  EXPECT_NE(by_1991.at("measured"), plain.at("measured"));
  EXPECT_EQ(by_1991.at("reynolds"), plain.at("reynolds"));
  // python3-fluids: orifice_expansibility(D=12, Do=6, P1=4e5, P2=3.6e5,
  // k=1.3) = 0.9711465186587446; orifice_expansibility_1989 = 0.9667788461538461.
  EXPECT_NEAR(std::stod(plain.at("epsilon")), 0.9711465186587446, 1e-15);
  EXPECT_NEAR(std::stod(by_1991.at("epsilon")), 0.9667788461538461, 1e-15);
}

TEST(RawRows, ExpansibilityOutsideItsRangeShowsInTheLimits) {
  const std::string rows =
      "qm,dp,p1,rho1,mu,kappa,bore,diameter\n"
      "0.5,25000,100000,1.2,1.8e-5,1.4,2,4\n"   // p2/p1 0.75: inside
      "0.5,25001,100000,1.2,1.8e-5,1.4,2,4\n";  // just below
  const std::vector<Record> r = records(run_text(rows, table_options()).out);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].at("limits_iso2003"), "");
  for (const char* e : {"limits_api1990", "limits_api1985", "limits_asme1984", "limits_iso2003"}) {
    EXPECT_NE(r[1].at(e).find("p2/p1<0.75"), std::string::npos) << e;
  }
  EXPECT_EQ(r[1].at("uncertainty_iso2003"), "");
}

TEST(RawRows, BadRowsNameTheQuantity) {
  struct Case {
    const char* row;
    const char* error;
  };
  const Case cases[] = {
      {"8.9,0,500000,998.2,0.001,,2,4,,,flange", "dp must be above 0"},
      {"8.9,25000,500000,-998.2,0.001,,2,4,,,flange", "rho1 must be above 0"},
      {"8.9,25000,500000,998.2,0.001,,4,4,,,flange", "bore must be below diameter"},
      {"8.9,25000,500000,998.2,0.001,1.4,2,4,,,flange", ""},
      {"8.9,25000,500000,998.2,0.001,,2,4,60,,flange", "bore_alpha or bore_material is missing"},
      {"8.9,25000,500000,998.2,0.001,,2,4,60,brass,flange",
       "bore_material \"brass\" is not a known material (304, 316, carbon steel, monel)"},
      {"8.9,25000,500000,998.2,0.001,,2,4,,,pipe", "taps \"pipe\" is not flange, corner or D-D/2"},
      {"8.9,25 kPa,500000,998.2,0.001,,2,4,,,flange", "dp \"25 kPa\" is not a number"},
      {"8.9,25000,500000,998.2,,,2,4,,,flange", "mu is missing"},
      {"1e999,25000,500000,998.2,0.001,,2,4,,,flange", "qm \"1e999\" is beyond double precision"},
      {"1e300,25000,500000,998.2,0.001,,2,4,,,flange",
       "reynolds \"1.2531885282826405e+304\" is beyond single precision"},
      {"8.9,25000,500000,998.2,0.001,,2,4,60,316,flange,1e-5",
       "bore_alpha and bore_material are both given: give one of them"},
      {"8.9,25000,500000,998.2,0.001,,2,4,60,316,flange,1e-5,7",
       "expected 12 fields, as the header names, found 13"},
  };
  // A good row after each bad one: a run whose every row is rejected says so too.
  constexpr const char* kGoodRow = "8.9,25000,500000,998.2,0.001,,2,4,,,flange";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string text =
        std::string(
            "qm,dp,p1,rho1,mu,kappa,bore,diameter,temperature,bore_material,taps,bore_alpha\n") +
        c.row + "\n" + kGoodRow + "\n";
    const RunOutput o = run_text(text, table_options());
    const std::string expected =
        *c.error == '\0' ? "" : std::string("korvin-table: line 2: ") + c.error + "\n";
    EXPECT_EQ(o.err, expected);
  }
}

// A European spreadsheet's raw rows (semicolons, decimal commas) reduce as
// the same rows written with points do: every computed column alike.
TEST(RawRows, DecimalCommasReduceAsPoints) {
  const std::string points =
      "qm,dp,p1,rho1,mu,kappa,bore [mm],diameter [mm]\n"
      "2.0,1229,300000,998.2,0.001002,,50.8,102.26\n"
      "0.0574,40000,4000000,32.1,1.1e-5,1.3,152.4,304.8\n";
  std::string commas;
  for (const char c : points) commas += c == ',' ? ';' : c == '.' ? ',' : c;
  const RunOutput a = run_text(points, table_options());
  const RunOutput b = run_text(commas, table_options());
  ASSERT_EQ(a.err, "");
  ASSERT_EQ(b.err, "");
  const std::vector<Record> ra = records(a.out);
  const std::vector<Record> rb = records(b.out);
  ASSERT_EQ(ra.size(), 2u);
  ASSERT_EQ(rb.size(), 2u);
  for (std::size_t i = 0; i < ra.size(); ++i) {
    for (const char* column : {"beta", "diameter_mm", "reynolds", "measured", "bore_mm", "epsilon",
                               "cd_iso2003", "residual_iso2003", "cd_api1990", "limits_iso2003"}) {
      SCOPED_TRACE(column);
      ASSERT_TRUE(ra[i].count(column));
      EXPECT_EQ(ra[i].at(column), rb[i].at(column));
    }
  }
}

// korvin-table's own output of raw rows names beta, diameter and reynolds
// beside the raw columns it carries: read back, those rows are reduced rows
// (the bore and diameter it holds are already at flowing temperature, so a
// second reduction would correct them twice), with the same Cds and
// residuals, in each of the three formats.
TEST(RawRows, OwnOutputReadsBackAsReducedRows) {
  for (const OutputFormat format :
       {OutputFormat::kCsv, OutputFormat::kTsv, OutputFormat::kJsonLines}) {
    for (const std::string_view raw : {kRawInput, kUsInput}) {
      SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format) << ": " << raw);
      TableOptions options = table_options();
      options.format = format;
      const RunOutput first = run_text(std::string(raw), options);
      ASSERT_EQ(first.err, "");
      const RunOutput second = run_text(first.out, options);
      EXPECT_FALSE(second.stopped) << second.err;
      EXPECT_FALSE(second.rejected) << second.err;
      EXPECT_EQ(second.err.find("line "), std::string::npos) << second.err;
      if (format != OutputFormat::kCsv) continue;
      const std::vector<Record> a = records(first.out);
      const std::vector<Record> b = records(second.out);
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i + 1);
        for (const char* c :
             {"beta", "diameter", "reynolds", "measured", "cd_api1990", "cd_api1985", "cd_asme1984",
              "cd_iso2003", "residual_api1990", "residual_asme1984", "residual_iso2003",
              "status_api1990", "bore", "epsilon", "qm", "taps"}) {
          if (a[i].count(c) == 0) continue;
          EXPECT_EQ(a[i].at(c), b[i].at(c)) << c;
        }
      }
    }
  }
}

TEST(RawRows, UnknownUnitStopsTheRun) {
  const RunOutput o =
      run_text("qm [scfh],dp,rho1,mu,bore,diameter\n1,2,3,4,1,2\n", table_options());
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("unknown unit 'scfh' in column 'qm [scfh]'"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace korvin

namespace korvin {
namespace {

// Raw rows give the same output however the input is cut into blocks and
// on however many workers.
TEST(RawRows, SameOutputForEveryBlockSizeAndJobs) {
  // A qm beyond the single range, in a row bad for another reason: read to
  // the double, never left unread.
  const std::string us = std::string(kUsInput) + "38465,0,600,2.05,0.011,1.3,3.5,7.981,,,,\n" +
                         "1e300,1e-300,600,-2,0.011,0.1,9,7.981,-500,316,,pipe\n" +
                         "1e300,1e-300,600,-2,0.011,0.1,9,7.981,-500,316,,\n";
  // Rows to be solved for dp, every one rejected: the kind of each fault (a
  // negative uncertainty among them) must be the line's own, not that of the
  // line the worker read before, or the run's closing word depends on the cut.
  const std::string solved =
      "qm [kg/h],p2,kappa,rho1,mu,bore,diameter,u_dp\n"
      "3600,5e5,1.3,5,1.5_t2.0678e-5,2,4,0.2\n"
      "1e30,6e6,1.3,5,1.8e-5,2,4,-1\n"
      "1e-30,1,1.3,5[1.8e-5,3.9,8,\n";
  for (const std::string& text : {us, solved}) {
  const RunOutput whole = run_text(text, table_options());
  ASSERT_FALSE(whole.out.empty());
  for (const std::size_t block_size : {1, 2, 3, 5, 8, 13, 64}) {
    for (const int jobs : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "blocks of " << block_size << ", jobs " << jobs);
      TableOptions options = table_options();
      options.block_size = block_size;
      options.jobs = jobs;
      const RunOutput pieces = run_text(text, options);
      EXPECT_EQ(pieces.out, whole.out);
      EXPECT_EQ(pieces.err, whole.err);
    }
  }
  }
}

}  // namespace
}  // namespace korvin
