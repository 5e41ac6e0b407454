// The residual statistics: over the rows with a measured Cd, empty and
// extreme, merged from parts, and against a recomputation from the rows.

#include "table/write/summary.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/table/table_fixtures.h"

namespace korvin {
namespace {

// Checks the running statistics behind the summary: add_to_summary folds in one row after another,
// merge_stats joins partial results, and write_summary prints one line per equation from the final
// state. Hand-made rows with known results come first, then an untouched summary, extreme values
// and merged parts, and last whole runs whose printed rows are read back and recomputed. A value
// counts only if its equation's flag is set and, for residuals, the row has a measured Cd, so this
// helper sets values and flags together.
RowResult with_residuals(float a, float b, float c, bool has_c = true, double iso = 0,
                         bool has_iso = false) {
  RowResult r;
  r.equation[kApi1990].residual = a;
  r.equation[kApi1985].residual = b;
  r.equation[kAsme1984].residual = c;
  r.equation[kApi1990].has_residual = r.equation[kApi1985].has_residual = true;
  r.equation[kAsme1984].has_residual = has_c;
  r.equation[kIso2003].residual = iso;
  r.equation[kIso2003].has_residual = has_iso;
  return r;
}

TEST(Summary, StatisticsOverRowsWithAMeasuredCd) {
  const TableRow measured{0.5f, 2.0f, 1e4f, 0.6f, true};
  const TableRow unmeasured{0.5f, 2.0f, 1e4f, 0.0f, false};
  Summary s;
  add_to_summary(s, measured, with_residuals(1, -2, 5, true, 0.5, true));
  add_to_summary(s, measured, with_residuals(2, -2, 0, false, 0.25, true));
  // Its residual flags are set, so only the missing measured Cd keeps the values of 100 out of
  // every line.
  add_to_summary(s, unmeasured, with_residuals(100, 100, 100, true, 100, true));
  add_to_summary(s, measured, with_residuals(3, -2, 0, false));
  add_to_summary(s, measured, with_residuals(4, -2, 0, false, -1.25, true));
  std::string out;
  // For api1990 the values 1 to 4 have squared deviations that add up to 5, and the sample formula
  // gives sqrt(5 / 3) = 1.2909944. A single value, as for asme1984, has no sample deviation, so
  // that field is blank rather than 0.
  write_summary(s, OutputFormat::kCsv, out);
  // api1990: rms sqrt(30 / 4); iso2003: mean -1/6, stddev sqrt(129) / 12,
  // rms sqrt(0.625), rounded to double by Python's decimal module.
  EXPECT_EQ(out,
            "equation,count,mean,stddev,min,max,rms\n"
            "api1990,4,2.5,1.2909944,1,4,2.738613\n"
            "api1985,4,-2,0,-2,-2,2\n"
            "asme1984,1,5,,5,5,5\n"
            "iso2003,3,-0.16666666666666666,0.9464847243000456,-1.25,0.5,0.7905694150420949\n");
}

// Solved rows give the statistics of each equation's difference from the
// base equation's, measured C or not.
TEST(Summary, DifferencesOfSolvedRows) {
  const TableRow row{0.5f, 2.0f, 1e4f, 0.0f, false};
  Summary s;
  const double differences[][kAllEquations] = {{1, -2, 0.5, 0}, {3, -2, -0.5, 0}};
  for (int i = 0; i < 2; ++i) {
    RowResult r;
    SolvedRow& solved = r.solved.emplace();
    for (int e = 0; e < kAllEquations; ++e) {
      solved.difference[e] = differences[i][e];
      // The second row's api1985 difference is flagged as missing, so its -2 is not counted and
      // the line shows count 1 with a blank stddev.
      solved.has_difference[e] = e != kApi1985 || i == 0;
    }
    add_to_summary(s, row, r);
  }
  std::string out;
  write_summary(s, OutputFormat::kCsv, out);
  EXPECT_EQ(out,
            "equation,count,mean,stddev,min,max,rms\n"
            "api1990,2,2,1.4142135,1,3,2.236068\n"
            "api1985,1,-2,,-2,-2,2\n"
            "asme1984,2,0,0.70710677,-0.5,0.5,0.5\n"
            "iso2003,2,0,0,0,0,0\n");
}

TEST(Summary, EmptyAndExtreme) {
  Summary s;
  std::string out;
  write_summary(s, OutputFormat::kCsv, out);
  EXPECT_EQ(out,
            "equation,count,mean,stddev,min,max,rms\n"
            "api1990,0,,,,,\napi1985,0,,,,,\nasme1984,0,,,,,\niso2003,0,,,,,\n");
  const TableRow measured{0.5f, 2.0f, 1e4f, 0.6f, true};
  // FLT_MAX and -FLT_MAX average to 0, but their sample deviation is sqrt(2) times FLT_MAX, too
  // large for a single, and its field is blank. The square of DBL_MAX overflows a double, yet the
  // rms expected for iso2003 is DBL_MAX itself.
  add_to_summary(s, measured, with_residuals(FLT_MAX, FLT_MAX, 1, true, DBL_MAX, true));
  add_to_summary(s, measured, with_residuals(-FLT_MAX, FLT_MAX, 1, true, DBL_MAX, true));
  out.clear();
  write_summary(s, OutputFormat::kCsv, out);
  EXPECT_EQ(out,
            "equation,count,mean,stddev,min,max,rms\n"
            "api1990,2,0,,-3.4028235e+38,3.4028235e+38,3.4028235e+38\n"
            "api1985,2,3.4028235e+38,0,3.4028235e+38,3.4028235e+38,3.4028235e+38\n"
            "asme1984,2,1,0,1,1,1\n"
            "iso2003,2,1.7976931348623157e+308,0,1.7976931348623157e+308,"
            "1.7976931348623157e+308,1.7976931348623157e+308\n");
}

TEST(MergeStats, PartsMergedInOrderMatchTheWhole) {
  const float residuals[] = {0.5f, -1.25f, 3.0f, 0.0f, -0.0f, 2.5f, -7.75f, 1e-3f, 0.5f};
  constexpr int n = sizeof residuals / sizeof residuals[0];
  // Takes the half-open range from..to, so equal bounds give the statistics of no rows.
  auto stats_of = [&](int from, int to) {
    Summary s;
    for (int i = from; i < to; ++i) {
      TableRow row;
      row.has_measured = true;
      RowResult result;
      result.equation[kApi1990].has_residual = true;
      result.equation[kApi1990].residual = residuals[i];
      add_to_summary(s, row, result);
    }
    return s.stats[kApi1990];
  };
  const ResidualStats whole = stats_of(0, n);
  // The cuts at 0 and n merge an empty part from either side, which must not disturb min or max.
  // Count, min and max are exact, while mean and sum of squares depend on the order of rounding
  // and get a small tolerance.
  for (int cut = 0; cut <= n; ++cut) {
    SCOPED_TRACE(cut);
    ResidualStats merged = stats_of(0, cut);
    merge_stats(merged, stats_of(cut, n));
    EXPECT_EQ(merged.count, whole.count);
    EXPECT_NEAR(static_cast<double>(merged.mean), static_cast<double>(whole.mean), 1e-15);
    EXPECT_NEAR(static_cast<double>(merged.sum_squares), static_cast<double>(whole.sum_squares),
                1e-13);
    EXPECT_EQ(merged.min, -7.75f);
    EXPECT_EQ(merged.max, 3.0f);
  }
}

struct Stats {
  long long count = 0;
  long double mean = 0, stddev = 0, min = 0, max = 0, rms = 0;
};

// Two passes over the values, independent of the running update.
Stats recompute(const std::vector<long double>& v) {
  Stats s;
  s.count = static_cast<long long>(v.size());
  // Leaves all fields zero and guards the read of v[0] and the divisions by the count.
  if (v.empty()) return s;
  long double sum = 0, squares = 0;
  s.min = s.max = v[0];
  for (const long double x : v) {
    sum += x;
    squares += x * x;
    s.min = std::min(s.min, x);
    s.max = std::max(s.max, x);
  }
  s.mean = sum / s.count;
  // The deviations need the finished mean, hence the second pass.
  long double deviations = 0;
  for (const long double x : v) deviations += (x - s.mean) * (x - s.mean);
  // The summary prints a blank for one value where this gives 0; the two never meet, as the test
  // asks for more than 100 values.
  s.stddev = s.count > 1 ? std::sqrt(deviations / (s.count - 1)) : 0;
  s.rms = std::sqrt(squares / s.count);
  return s;
}

// The summary of random rows against statistics recomputed from the residual
// columns of the same rows, with and without --inside-limits.
TEST(Summary, AgreesWithARecomputationFromTheRows) {
  std::mt19937 random(2003);
  std::uniform_real_distribution<double> unit(0, 1);
  std::string input;
  for (int i = 0; i < 3000; ++i) {
    char line[160];
    // Beta runs from 0.05 to 0.8. The powers spread the other two evenly on a log scale: diameter
    // from 1.5 to 37.5, Reynolds number from 2000 to 2e7.
    const double beta = 0.05 + 0.75 * unit(random);
    const double diameter = 1.5 * std::pow(25.0, unit(random));
    const double reynolds = 2000 * std::pow(1e4, unit(random));
    // Every seventh row has no fourth field and so no measured Cd, which leaves its residual
    // fields empty.
    if (i % 7 == 0) {
      std::snprintf(line, sizeof line, "%.5g,%.6g,%.6g\n", beta, diameter, reynolds);
    } else {
      std::snprintf(line, sizeof line, "%.5g,%.6g,%.6g,%.5f\n", beta, diameter, reynolds,
                    0.59 + 0.04 * unit(random));
    }
    input += line;
  }
  for (const bool inside_limits : {false, true}) {
    SCOPED_TRACE(inside_limits ? "inside limits" : "all rows");
    const RunOutput rows = run_text(input, table_options(false, false, inside_limits));
    const RunOutput summary = run_text(input, table_options(true, false, inside_limits));
    ASSERT_EQ(rows.err, "");
    std::vector<std::string> lines = split(rows.out, '\n');
    // The output ends in a newline, so the last piece is empty and has no field to index. The
    // summary keeps its own empty piece: header, four equations and that piece make 6.
    lines.pop_back();
    std::vector<std::string> summary_lines = split(summary.out, '\n');
    ASSERT_EQ(summary_lines.size(), 6u);
    EXPECT_EQ(summary_lines[0], "equation,count,mean,stddev,min,max,rms");
    for (int e = 0; e < kAllEquations; ++e) {
      SCOPED_TRACE(kEquations[e].id);
      const std::size_t at = column(std::string("residual_") + kEquations[e].id);
      std::vector<long double> values;
      for (std::size_t l = 1; l < lines.size(); ++l) {
        const std::string field = split(lines[l], ',')[at];
        // Empty fields are skipped, since strtold would turn them into zeros and shift every
        // statistic.
        if (!field.empty()) values.push_back(std::strtold(field.c_str(), nullptr));
      }
      const Stats expected = recompute(values);
      ASSERT_GT(expected.count, 100);
      const std::vector<std::string> got = split(summary_lines[1 + e], ',');
      ASSERT_EQ(got.size(), 7u);
      EXPECT_EQ(got[0], kEquations[e].id);
      EXPECT_EQ(got[1], std::to_string(expected.count));
      // Singles for the historic equations, doubles for the ISO one.
      const long double tolerance = kEquations[e].precision == Precision::kSingle ? 1e-6L : 1e-12L;
      // The order must follow the summary's columns after id and count, because got[2 + k] is
      // compared with entry k.
      const long double statistics[] = {expected.mean, expected.stddev, expected.min, expected.max,
                                        expected.rms};
      for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const long double value = std::strtold(got[2 + k].c_str(), nullptr);
        // The tolerance is relative: a mean of 0.01 in single precision may be off by 1e-8.
        EXPECT_NEAR(value, statistics[k], tolerance * std::fabs(statistics[k]));
      }
    }
  }
}

}  // namespace
}  // namespace korvin
