// Each equation's published limits, the millimetre input, --inside-limits and
// the summary against a recomputation from the rows.

#include "table/limits.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "table/table.h"
#include "tests/table/expected_rows.h"

namespace {

// Keeps empty fields, so n separators give n + 1 parts: "a,,b" gives three. Text that ends in the
// separator gives a last empty part, which the callers below count or remove.
std::vector<std::string> split(std::string_view s, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t at = s.find(separator);
    parts.emplace_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// The fields of the one row that line gives.
std::vector<std::string> fields_of(const std::string& line, bool mm = false,
                                   bool inside_limits = false) {
  // Takes the line through the whole path of a row: read, evaluate, drop the Cds outside the
  // limits if asked, write. The dropping has to come before write_row, since the text is made from
  // the result as it stands.
  TableRow row;
  std::string error;
  EXPECT_EQ(read_positional_row(line, row, error, mm), LineKind::kData) << error;
  RowResult result = evaluate_row(row);
  if (inside_limits) keep_inside_limits(result);
  std::string out;
  write_row(row, result, out);
  EXPECT_EQ(out.back(), '\n');
  // Without this the last field would carry the line's newline and never compare equal.
  out.pop_back();
  return split(out, ',');
}

// Looks a column up by its name in the real header, so the tests survive a change of column order.
// An unknown name fails the test but returns 0, which lets the caller go on with a valid index.
std::size_t column(std::string_view name) {
  const std::vector<std::string> names =
      split(kTableHeader.substr(0, kTableHeader.size() - 1), ',');
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

// The position is the equation's number: the loops use one index for these names, the expected
// texts and the failed limits, so the order must stay that of the equations.
constexpr const char* kEquations[] = {"api1990", "api1985", "asme1984", "iso2003"};

// Points on every bound (inside: the bounds are inclusive) and just beyond
// it, from a point inside every equation's limits (beta 0.5, D 6 in, Re 1e6).
TEST(Limits, JustInsideAndJustOutsideEveryBound) {
  struct Case {
    const char* line;
    bool mm;
    std::array<const char*, 4> expected;  // api1990, api1985, asme1984, iso2003
    const char* why;
  };
  // This bound and the next move with beta and D. At beta 0.5 and 6 in (152.4 mm) they are 1260 *
  // 0.25 * 152.4 = 48006 and 170 * 0.25 * 152.4 = 6477, which is why a Re of 4000 fails both.
  constexpr const char* kAsmeRe = "Re<1260*beta^2*D_mm";
  constexpr const char* kIsoRe = "Re<170*beta^2*D_mm";
  // Each point is chosen to isolate one bound where it can. Re 5000 is tried at beta 0.2 and 4 in,
  // where 170 * 0.04 * 101.6 is only 691, so the fixed ISO minimum decides; the ASME bound there
  // is 5121 and still fails. In the last case the negative diameter makes the products negative,
  // so Re -5 is not below them and only the fixed Re limits are listed.
  const Case cases[] = {
      {"0.5,6,1e6", false, {"", "", "", ""}, "inside every equation's limits"},
      {"0.1,6,1e6", false, {"", "beta<0.15", "beta<0.2", ""}, "beta 0.1"},
      {"0.0999999,6,1e6", false, {"beta<0.1", "beta<0.15", "beta<0.2", "beta<0.1"}, "below 0.1"},
      {"0.15,6,1e6", false, {"", "", "beta<0.2", ""}, "beta 0.15"},
      {"0.1499999,6,1e6", false, {"", "beta<0.15", "beta<0.2", ""}, "below 0.15"},
      {"0.2,6,1e6", false, {"", "", "", ""}, "beta 0.2"},
      {"0.1999999,6,1e6", false, {"", "", "beta<0.2", ""}, "below 0.2"},
      {"0.7,6,1e6", false, {"", "", "", ""}, "beta 0.7"},
      {"0.7000001,6,1e6", false, {"", "beta>0.7", "", ""}, "above 0.7"},
      {"0.75,6,1e6", false, {"", "beta>0.7", "", ""}, "beta 0.75"},
      {"0.7500001,6,1e6", false, {"beta>0.75", "beta>0.7", "beta>0.75", "beta>0.75"}, "above 0.75"},
      {"0.5,2,1e6", false, {"", "", "", ""}, "D 2 in"},
      {"0.5,1.9999999,1e6", false, {"D<2in", "", "", ""}, "below 2 in"},
      {"0.5,1.667,1e6", false, {"D<2in", "", "D<50mm", "D<50mm"}, "D 1.667 in"},
      {"0.5,1.6669999,1e6", false, {"D<2in", "D<1.667in", "D<50mm", "D<50mm"}, "below 1.667 in"},
      {"0.5,50,1e6", true, {"D<2in", "", "", ""}, "D 50 mm"},
      {"0.5,49.9999999,1e6", true, {"D<2in", "", "D<50mm", "D<50mm"}, "below 50 mm"},
      {"0.5,29.25,1e6", false, {"", "", "", ""}, "D 29.25 in"},
      {"0.5,29.2500001,1e6", false, {"", "D>29.25in", "", ""}, "above 29.25 in"},
      {"0.5,760,1e6", true, {"", "D>29.25in", "", ""}, "D 760 mm"},
      {"0.5,760.0000001,1e6", true, {"", "D>29.25in", "D>760mm", ""}, "above 760 mm"},
      {"0.5,1000,1e6", true, {"", "D>29.25in", "D>760mm", ""}, "D 1000 mm"},
      {"0.5,1000.0000001,1e6", true, {"", "D>29.25in", "D>760mm", "D>1000mm"}, "above 1000 mm"},
      {"0.225,2,1e6", false, {"", "", "d<12.5mm", "d<12.5mm"}, "d 0.45 in"},
      {"0.2249999,2,1e6", false, {"d<0.45in", "", "d<12.5mm", "d<12.5mm"}, "below 0.45 in"},
      {"0.25,50,1e6", true, {"D<2in", "", "", ""}, "d 12.5 mm"},
      {"0.2499999,50,1e6", true, {"D<2in", "", "d<12.5mm", "d<12.5mm"}, "below 12.5 mm"},
      {"0.5,6,4000", false, {"", "", kAsmeRe, "Re<5000;Re<170*beta^2*D_mm"}, "Re 4000"},
      {"0.5,6,3999.999",
       false,
       {"Re<4000", "", kAsmeRe, "Re<5000;Re<170*beta^2*D_mm"},
       "below 4000"},
      {"0.2,4,5000", false, {"", "", kAsmeRe, ""}, "Re 5000"},
      {"0.2,4,4999.999", false, {"", "", kAsmeRe, "Re<5000"}, "below 5000"},
      {"0.5,100,31500", true, {"", "", "", ""}, "Re 1260 beta^2 D(mm)"},
      {"0.5,100,31499.99", true, {"", "", kAsmeRe, ""}, "below 1260 beta^2 D(mm)"},
      {"0.5,1000,42500",
       true,
       {"", "D>29.25in", "D>760mm;Re<1260*beta^2*D_mm", ""},
       "Re 170 beta^2 D(mm)"},
      {"0.5,1000,42499.99",
       true,
       {"", "D>29.25in", "D>760mm;Re<1260*beta^2*D_mm", kIsoRe},
       "below 170 beta^2 D(mm)"},
      {"0.05,1,100",
       false,
       {"beta<0.1;D<2in;d<0.45in;Re<4000", "beta<0.15;D<1.667in", "beta<0.2;D<50mm;d<12.5mm",
        "beta<0.1;D<50mm;d<12.5mm;Re<5000"},
       "several failures, in the order of the table"},
      {"1.2,-3,-5",
       false,
       {"beta>0.75;D<2in;d<0.45in;Re<4000", "beta>0.7;D<1.667in", "beta>0.75;D<50mm;d<12.5mm",
        "beta>0.75;D<50mm;d<12.5mm;Re<5000"},
       "no equation gives a Cd: the limits still say why"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.why << ": " << c.line << (c.mm ? " mm" : " in"));
    const std::vector<std::string> fields = fields_of(c.line, c.mm);
    TableRow row;
    std::string error;
    ASSERT_EQ(read_positional_row(c.line, row, error, c.mm), LineKind::kData);
    // The row is read a second time because fields_of returns text only. The failed limits and the
    // written column must agree: no text exactly when the equation counts as inside.
    const FailedLimits failed = evaluate_row(row).failed_limits;
    for (int e = 0; e < kAllEquations; ++e) {
      SCOPED_TRACE(kEquations[e]);
      EXPECT_EQ(fields[column(std::string("limits_") + kEquations[e])], c.expected[e]);
      EXPECT_EQ(inside_limits(failed, e), std::string_view(c.expected[e]).empty());
    }
  }
}

// The digits of n / 254 * 10^(exponent + 1), the exact value in inches of
// n * 10^exponent mm, by long division to 45 places: far more than any
// rounding to double needs.
std::string exact_inches(std::uint64_t n, int exponent) {
  // An inch is 25.4 mm, so n * 10^e mm is n / 254 * 10^(e + 1) in. For 101.6 mm, n is 1016 and e
  // is -1: 1016 / 254 is 4 with no remainder, and the text is 4.000... with exponent 0.
  std::string text = std::to_string(n / 254) + ".";
  std::uint64_t rest = n % 254;
  for (int i = 0; i < 45; ++i) {
    // The remainder stays below 254, so ten times it is below 2540: the quotient is a single digit
    // and nothing overflows, however large n is. For 52.5 mm the whole part is 2 with 17 left, and
    // the digits go on 0, 6, 6.
    rest *= 10;
    text += static_cast<char>('0' + rest / 254);
    rest %= 254;
  }
  return text + "e" + std::to_string(exponent + 1);
}

TEST(Millimetres, ReadToTheNearestInches) {
  struct Case {
    const char* text;
    std::uint64_t n;
    int exponent;
    const char* why;
  };
  // n and the exponent must state the same value as the text, as 12345678 and -3 do for 12345.678;
  // the expected inches come from them alone.
  const Case cases[] = {
      {"101.6", 1016, -1, "4 in"},
      {"52.5", 525, -1, "no whole number of inches"},
      {"1", 1, 0, "one millimetre"},
      {"0.001", 1, -3, "a micrometre"},
      {"999.9", 9999, -1, "near the ISO bound"},
      {"12345.678", 12345678, -3, "many digits"},
      {"7e-3", 7, -3, "an exponent"},
      {"1016E-1", 1016, -1, "4 in, with an exponent"},
      {"123456789012345678", 123456789012345678, 0, "beyond the exact quotient of doubles"},
      {"2.54e30", 254, 28, "a power of ten beyond the exact quotient"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string line = std::string("0.5,") + c.text + ",1e5";
    TableRow row;
    std::string error;
    ASSERT_EQ(read_positional_row(line, row, error, true), LineKind::kData) << error;
    const std::string exact = exact_inches(c.n, c.exponent);
    float single = 0;
    double nearest = 0;
    // The single is read from the digits directly, not narrowed from the double: rounding twice
    // can end on the neighbouring single.
    std::from_chars(exact.data(), exact.data() + exact.size(), single);
    std::from_chars(exact.data(), exact.data() + exact.size(), nearest);
    EXPECT_EQ(row.diameter, single) << exact;
    EXPECT_EQ(row.diameter_double, nearest) << exact;
    // The millimetres are kept as given beside the inches, so that the row can write back the
    // number it was fed.
    EXPECT_EQ(row.diameter_mm, std::strtod(c.text, nullptr));
    EXPECT_EQ(row.diameter_field, std::strtof(c.text, nullptr));
    EXPECT_TRUE(row.diameter_in_mm);
  }
}

struct Output {
  std::string out, err;
};

Output run_table(std::string_view input, bool mm, bool summary = false,
                 bool inside_limits = false) {
  TableRun run;
  run.layout.diameter_mm = mm;
  run.summary = summary;
  run.inside_limits = inside_limits;
  // The order is fixed: table_begin puts out the header, table_feed takes the input, here in one
  // piece, and table_end finishes the run. Inputs whose last line has no newline still have their
  // row in the output once table_end returns.
  Output o;
  table_begin(run, o.out);
  table_feed(run, input, o.out, o.err);
  table_end(run, o.out, o.err);
  return o;
}

// Whole inches in millimetres give exactly the rows of the inches, the
// diameter column and its name aside.
TEST(Millimetres, GiveExactlyTheRowsOfTheirInches) {
  struct Case {
    const char* mm;
    const char* in;
    const char* written;  // the diameter field as the row writes it back
  };
  // The field is written back as a number, not as the original text: 0.1016e3 comes out as 101.6.
  // Negative diameters are included because they must convert alike too, though no equation can
  // use them.
  const Case cases[] = {
      {"101.6", "4", "101.6"},    {"50.8", "2", "50.8"},      {"152.4", "6", "152.4"},
      {"254", "10", "254"},       {"609.6", "24", "609.6"},   {"762", "30", "762"},
      {"25.4", "1", "25.4"},      {"2.54", "0.1", "2.54"},    {"1066.8", "42", "1066.8"},
      {"-101.6", "-4", "-101.6"}, {"0.1016e3", "4", "101.6"},
  };
  // The third pattern has no measured coefficient, so rows with empty residuals are compared as
  // well.
  const char* const patterns[] = {"0.35,{},2e5,0.6", "0.6,{},10000,0.64", "0.72,{},3e7"};
  for (const Case& c : cases) {
    for (const char* pattern : patterns) {
      std::string mm_line = pattern, in_line = pattern;
      mm_line.replace(mm_line.find("{}"), 2, c.mm);
      in_line.replace(in_line.find("{}"), 2, c.in);
      SCOPED_TRACE(mm_line);
      const std::vector<std::string> mm_lines = split(run_table(mm_line, true).out, '\n');
      const std::vector<std::string> in_lines = split(run_table(in_line, false).out, '\n');
      // Header, row, and the empty part after the final newline.
      ASSERT_EQ(mm_lines.size(), 3u);
      ASSERT_EQ(in_lines.size(), 3u);
      // 13 is the length of "beta,diameter": everything after that name must be the same in both
      // headers.
      EXPECT_EQ(mm_lines[0], "beta,diameter_mm" + in_lines[0].substr(13));
      std::vector<std::string> mm_fields = split(mm_lines[1], ',');
      std::vector<std::string> in_fields = split(in_lines[1], ',');
      EXPECT_EQ(mm_fields[1], c.written);
      EXPECT_EQ(in_fields[1], c.in);
      // The diameter is the one field that may differ and has just been checked, so it is blanked
      // on both sides. All the rest is compared as text, which lets no difference in the last
      // digit pass.
      mm_fields[1] = in_fields[1] = "";
      EXPECT_EQ(mm_fields, in_fields);
    }
  }
}

TEST(InsideLimits, DropsTheCdsOfTheEquationsWhoseLimitsFail) {
  struct Case {
    const char* line;
    std::array<bool, 4> kept;  // api1990, api1985, asme1984, iso2003
    const char* why;
  };
  // At beta 0.1 the 1990 and ISO equations stay because their lower bound is inclusive. At Re 4500
  // the 1990 minimum of 4000 is met but the ISO one of 5000 is not. 1.9 in is 48.26 mm: too small
  // for all but the 1985 equation, which begins at 1.667 in.
  const Case cases[] = {
      {"0.5,6,1e6,0.6", {true, true, true, true}, "inside every equation's limits"},
      {"0.1,6,1e6,0.6", {true, false, false, true}, "beta below the 1985 and 1984 limits"},
      {"0.5,6,4500,0.6", {true, true, false, false}, "Re below the ISO and ASME limits"},
      {"0.5,1.9,1e6,0.6", {false, true, false, false}, "D below 2 in and 50 mm"},
      {"0.05,1,100,0.6", {false, false, false, false}, "outside every equation's limits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::vector<std::string> all = fields_of(c.line);
    const std::vector<std::string> inside = fields_of(c.line, false, true);
    for (int e = 0; e < kAllEquations; ++e) {
      SCOPED_TRACE(kEquations[e]);
      for (const char* kind : {"cd_", "residual_"}) {
        const std::size_t i = column(std::string(kind) + kEquations[e]);
        // The field must be filled without the option; otherwise an empty one below would prove
        // nothing about the dropping.
        ASSERT_FALSE(all[i].empty());
        EXPECT_EQ(inside[i], c.kept[e] ? all[i] : "");
      }
      const std::size_t limits = column(std::string("limits_") + kEquations[e]);
      // The limits column survives the dropping, so the reader can still see why a Cd is gone.
      EXPECT_EQ(inside[limits], all[limits]);
      EXPECT_EQ(all[limits].empty(), c.kept[e]);
    }
    // Columns that belong to the row and not to a dropped Cd must come through unchanged, the ISO
    // uncertainty included.
    for (const char* name :
         {"beta", "status_api1990", "status_api1985_asme1984", "uncertainty_iso2003"}) {
      EXPECT_EQ(inside[column(name)], all[column(name)]) << name;
    }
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
  // Leaves all the figures at 0 and keeps v[0] and the divisions by the count away from an empty
  // list.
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
  // A second pass is needed because the deviations are taken from the finished mean.
  long double deviations = 0;
  for (const long double x : v) deviations += (x - s.mean) * (x - s.mean);
  // Divides by one less than the count, the sample form, and gives 0 for a single value. For 1 and
  // 3 the mean is 2, the stddev 1.414 and the rms 2.236.
  s.stddev = s.count > 1 ? std::sqrt(deviations / (s.count - 1)) : 0;
  s.rms = std::sqrt(squares / s.count);
  return s;
}

// The summary of random rows against statistics recomputed from the residual
// columns of the same rows, with and without --inside-limits.
TEST(Summary, AgreesWithARecomputationFromTheRows) {
  // The fixed seed gives the same rows on each run, so a failure can be repeated.
  std::mt19937 random(2003);
  std::uniform_real_distribution<double> unit(0, 1);
  std::string input;
  for (int i = 0; i < 3000; ++i) {
    char line[160];
    // Beta runs from 0.05 to 0.8, D from 1.5 to 37.5 in and Re from 2000 to 2e7, the last two
    // evenly in their logarithm. The ranges reach past the limits on purpose: the run with
    // inside_limits must have rows to drop and rows to keep.
    const double beta = 0.05 + 0.75 * unit(random);
    const double diameter = 1.5 * std::pow(25.0, unit(random));
    const double reynolds = 2000 * std::pow(1e4, unit(random));
    // Every seventh row, 429 of the 3000, has no measured coefficient and so no residual; the
    // summary must not count it.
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
    const Output rows = run_table(input, false, false, inside_limits);
    const Output summary = run_table(input, false, true, inside_limits);
    // No row may be refused, as a refused one would be missing from the recomputation without a
    // trace.
    ASSERT_EQ(rows.err, "");
    std::vector<std::string> lines = split(rows.out, '\n');
    // Removes the empty part after the final newline; splitting it would give one field, and the
    // index of the residual column would lie outside it.
    lines.pop_back();
    std::vector<std::string> summary_lines = split(summary.out, '\n');
    // The summary takes the place of the rows: a header, one line for each of the four equations,
    // and the empty part at the end.
    ASSERT_EQ(summary_lines.size(), 6u);
    EXPECT_EQ(summary_lines[0], "equation,count,mean,stddev,min,max,rms");
    for (int e = 0; e < kAllEquations; ++e) {
      SCOPED_TRACE(kEquations[e]);
      const std::size_t at = column(std::string("residual_") + kEquations[e]);
      std::vector<long double> values;
      for (std::size_t l = 1; l < lines.size(); ++l) {
        const std::string field = split(lines[l], ',')[at];
        // An empty field is a row without a measured coefficient or, in the second round, one
        // whose residual was dropped. Both must be left out rather than read as 0, which would
        // pull the mean towards zero.
        if (!field.empty()) values.push_back(std::strtold(field.c_str(), nullptr));
      }
      const Stats expected = recompute(values);
      // Guards against a comparison over few or no residuals, which would pass without testing
      // much.
      ASSERT_GT(expected.count, 100);
      const std::vector<std::string> got = split(summary_lines[1 + e], ',');
      ASSERT_EQ(got.size(), 7u);
      EXPECT_EQ(got[0], kEquations[e]);
      EXPECT_EQ(got[1], std::to_string(expected.count));
      // Singles for the historic equations, doubles for the ISO one.
      const long double tolerance = e < kHistoricCount ? 1e-6L : 1e-12L;
      const long double statistics[] = {expected.mean, expected.stddev, expected.min, expected.max,
                                        expected.rms};
      for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // The first two fields are the name and the count, so the five statistics start at field
        // 2, in the order of the array above.
        const long double value = std::strtold(got[2 + k].c_str(), nullptr);
        EXPECT_NEAR(value, statistics[k], tolerance * std::fabs(statistics[k]));
      }
    }
  }
}

}  // namespace
