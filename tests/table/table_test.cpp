/*
 * Follows a table from its text to its output, first step by step and then as a whole. The first
 * tests read numbers and lines; the next ones write rows, evaluate them and sum up their
 * residuals, with expected values written out or taken from the equation routines directly. The
 * stream tests send whole inputs through table_begin, table_feed and table_end, cut into pieces of
 * several sizes, and expect the same rows, messages and line numbers whatever the cuts.
 */
#include "table/table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "models/api1985_asme1984.h"
#include "models/api1990.h"
#include "models/iso2003.h"
#include "models/numeric.h"
#include "tests/table/expected_rows.h"

using korvin::compute_api1985_asme1984;
using korvin::compute_api1990;
using korvin::compute_iso2003;
using korvin::compute_residual;
using korvin::STATUS_BETA_RANGE;
using korvin::STATUS_OK;
using korvin::uncertainty_iso2003;

namespace {

// Singles are compared by pattern: == would take -0.0f for 0.0f, and the sign of a zero has to
// survive reading.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(ReadNumber, ReadsPlainDecimalsToTheNearestSingle) {
  struct Case {
    const char* text;
    float expected;
    const char* why;
  };
  // Singles from 2^24 to 2^25 are 2 apart, so 16777217 lies midway between 16777216 and 16777218
  // and goes to the one with the even significand, 16777216; 16777219 lies midway between 16777218
  // and 16777220 and goes up. In the last case the 1 stands in the 46th decimal place: 1e-46 times
  // 1e80 is 1e34.
  const Case cases[] = {
      {"0.1", 0.1f, "nearest single, not exact"},
      {"4.00001", 4.00001f, "start-up diameter"},
      {"+0.5", 0.5f, "plus sign"},
      {"-2.5e-3", -2.5e-3f, "minus sign and exponent"},
      {".5", 0.5f, "no digit before the point"},
      {"5.", 5.0f, "no digit after the point"},
      {"2E+05", 2e5f, "capital E, signed exponent"},
      {"16777217", 16777216.0f, "a tie rounds to even, down"},
      {"16777219", 16777220.0f, "a tie rounds to even, up"},
      {"0.10000000000000000000000000000000000000000000001", 0.1f, "many digits"},
      {"3.4028235e38", FLT_MAX, "the largest single"},
      {"1e-45", 1e-45f, "a subnormal"},
      {"1e-50", 0.0f, "below the smallest subnormal reads as zero"},
      {"-1e-50", -0.0f, "and keeps its sign"},
      {"0e999999999999", 0.0f, "zero with a huge exponent"},
      {"0.0000000000000000000000000000000000000000000001e80", 1e34f,
       "leading zeros count against the exponent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // No case expects 7, so a read_number that returns kOk without storing a value fails the
    // comparison below.
    float v = 7.0f;
    ASSERT_EQ(read_number(c.text, v), NumberRead::kOk) << c.text;
    EXPECT_EQ(bits(v), bits(c.expected)) << c.text;
  }
}

TEST(ReadNumber, RefusesWhatIsNoPlainDecimal) {
  struct Case {
    const char* text;
    NumberRead expected;
    const char* why;
  };
  // kNotNumber is for text of the wrong form, kBeyondSingle for a well-formed number that rounds
  // past FLT_MAX. The edge is half a step above FLT_MAX, about 3.40282357e38: 3.4028236e38 lies
  // beyond it, while 3.4028235e38 in the test above still reads as FLT_MAX.
  const Case cases[] = {
      {"", NumberRead::kNotNumber, "empty"},
      {"-", NumberRead::kNotNumber, "sign alone"},
      {".", NumberRead::kNotNumber, "point alone"},
      {"e5", NumberRead::kNotNumber, "exponent alone"},
      {"1e", NumberRead::kNotNumber, "exponent without digits"},
      {"1e+", NumberRead::kNotNumber, "exponent sign without digits"},
      {"1.2.3", NumberRead::kNotNumber, "two points"},
      {"--1", NumberRead::kNotNumber, "two signs"},
      {"+-1", NumberRead::kNotNumber, "two signs of each kind"},
      {"0x10", NumberRead::kNotNumber, "hexadecimal"},
      {"inf", NumberRead::kNotNumber, "infinity"},
      {"nan", NumberRead::kNotNumber, "not a number"},
      {"1,5", NumberRead::kNotNumber, "decimal comma"},
      {" 1", NumberRead::kNotNumber, "blanks are the caller's to trim"},
      {"1e5.5", NumberRead::kNotNumber, "fractional exponent"},
      {"1e39", NumberRead::kBeyondSingle, "above the single range"},
      {"-1e39", NumberRead::kBeyondSingle, "below the single range"},
      {"3.4028236e38", NumberRead::kBeyondSingle, "rounds to infinity"},
      {"1e99999999999999999999", NumberRead::kBeyondSingle, "huge exponent"},
      {"0.001e42", NumberRead::kBeyondSingle, "leading zeros and a large exponent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    float v = 7.0f;
    EXPECT_EQ(read_number(c.text, v), c.expected) << c.text;
    EXPECT_EQ(v, 7.0f);
  }
}

// Plain decimals of everyday data take a shorter road than other texts; both
// must give what from_chars gives.
TEST(ReadNumber, PlainDecimalsAsFromChars) {
  // Several texts bracket sizes where singles stop being exact: whole numbers up to 2^24 =
  // 16777216, and powers of ten up to 1e10, since 5^10 is below 2^24 and 5^11 is not.
  const char* const edges[] = {
      "16777216",
      "16777217",
      "16777218e-10",
      "1677721.7",
      "1e10",
      "1e11",
      "1e-10",
      "1e-11",
      "0.0000000001",
      "0.00000000001",
      "9.999999e10",
      "123456789e-10",
      "-0.000123",
      "+7.5E+3",
      "0000000000000000000000012.5",
      "1234567890123456789",
      "12345678901234567890",
      "3.4e38",
      "1.401298e-45",
      "8388609.5",
  };
  for (const char* text : edges) {
    SCOPED_TRACE(text);
    const std::string_view t = text;
    float expected = 0;
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over for the
    // reference only.
    std::from_chars(t.data() + (t.front() == '+' ? 1 : 0), t.data() + t.size(), expected);
    float v = 7.0f;
    ASSERT_EQ(read_number(t, v), NumberRead::kOk);
    EXPECT_EQ(bits(v), bits(expected));
  }
  std::mt19937 random(5167);
  for (int i = 0; i < 200000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    const std::string digits = std::to_string(random() % 40000000);
    // The range reaches past the last digit to leave some whole numbers without a point: with
    // digits 1234, a point of 0 gives .1234, 2 gives 12.34, and 4 or 5 give 1234.
    const std::size_t point = random() % (digits.size() + 2);
    text += point < digits.size() ? digits.substr(0, point) + "." + digits.substr(point) : digits;
    if (random() % 2 == 0) text += "e" + std::to_string(static_cast<int>(random() % 25) - 12);
    SCOPED_TRACE(text);
    float expected = 0;
    // Apart from zero the magnitudes lie between 1e-13 (.1e-12) and 4e19 (39999999e12), well
    // inside the single range, so from_chars has no reason to report an error.
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), expected).ec, std::errc());
    float v = 7.0f;
    ASSERT_EQ(read_number(text, v), NumberRead::kOk);
    ASSERT_EQ(bits(v), bits(expected));
  }
}

// The ISO equation and the limits read the same texts to the nearest double.
TEST(ReadNumber, AlsoToTheNearestDouble) {
  struct Case {
    const char* text;
    float single;
    double nearest;
    const char* why;
  };
  // The single and the double must each be rounded from the text itself: 0.1f widened is
  // 0.10000000149011612, not 0.1. A number may also vanish in one only, as 1e-50 does in the
  // single.
  const Case cases[] = {
      {"0.1", 0.1f, 0.1, "nearest double, not the single widened"},
      {"0.7", 0.7f, 0.7, "a bound of the limits reads as the bound"},
      {"-2.5e-3", -2.5e-3f, -2.5e-3, "sign and exponent"},
      {"16777217", 16777216.0f, 16777217.0, "exact as a double, not as a single"},
      {"123456789e-10", 123456789e-10f, 123456789e-10, "beyond the short road for singles"},
      {"0.10000000000000000000000000001", 0.1f, 0.1, "more than 19 digits"},
      {"1e-50", 0.0f, 1e-50, "zero as a single, not as a double"},
      {"-1e-400", -0.0f, 0.0, "zero as both"},
      {"123456789012345678901234567890", 123456789012345678901234567890.0f,
       123456789012345678901234567890.0, "thirty digits"},
      {"+4.00001", 4.00001f, 4.00001, "plus sign"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    float v = 7.0f;
    double d = 7.0;
    ASSERT_EQ(read_number(c.text, v, d), NumberRead::kOk) << c.text;
    EXPECT_EQ(bits(v), bits(c.single)) << c.text;
    // Compared by value, so for -1e-400 the sign of the double zero is left open, while the line
    // above demands it of the single.
    EXPECT_EQ(d, c.nearest) << c.text;
  }
}

// Each line as the first content line (where a header may stand) and as a
// later one of a file without header.
TEST(ReadRow, Lines) {
  struct Case {
    std::string line;
    bool first_content;
    LineKind kind;
    TableRow row;
    const char* error;
    const char* why;
  };
  const TableRow none;
  // What a first line is depends on whether it holds a number. O.55,1.939,2500000 holds two, so it
  // is a damaged data line and the message names beta; id,when holds none, so it is taken for a
  // header and the message names the missing columns. A number too large for a single counts as
  // well, as beta,x,1e39 shows.
  const Case cases[] = {
      {"0.35,4.00001,200000",
       false,
       LineKind::kData,
       {0.35f, 4.00001f, 2e5f, 0, false},
       "",
       "three fields"},
      {" 0.35 ,\t4.00001, 200000 , 0.6 ",
       false,
       LineKind::kData,
       {0.35f, 4.00001f, 2e5f, 0.6f, true},
       "",
       "blanks and a measured Cd"},
      {"0.35,4,2e5,",
       false,
       LineKind::kData,
       {0.35f, 4.0f, 2e5f, 0, false},
       "",
       "an empty fourth field is no measured Cd"},
      {"0.35,4,2e5,NA", false, LineKind::kData, {0.35f, 4.0f, 2e5f, 0, false}, "", "NA, as R"},
      {"0.35,4,2e5,n/a", false, LineKind::kData, {0.35f, 4.0f, 2e5f, 0, false}, "", "n/a"},
      {"0.35,4,2e5,NaN", false, LineKind::kData, {0.35f, 4.0f, 2e5f, 0, false}, "", "NaN, pandas"},
      {"0.35,4,2e5,Null", false, LineKind::kData, {0.35f, 4.0f, 2e5f, 0, false}, "", "null"},
      {"\"0.35\",\"4\",\"2e5\",\"\"",
       true,
       LineKind::kData,
       {0.35f, 4.0f, 2e5f, 0, false},
       "",
       "every field quoted, as QUOTE_ALL writes it"},
      {" \"0.35\" , 4,2e5",
       false,
       LineKind::kData,
       {0.35f, 4.0f, 2e5f, 0, false},
       "",
       "blanks around quotes"},
      {"", false, LineKind::kSkipped, none, "", "empty line"},
      {" \t ", false, LineKind::kSkipped, none, "", "blank line"},
      {",,,", true, LineKind::kSkipped, none, "", "a row of empty fields, as spreadsheets end"},
      {"# lab 3, run 7", true, LineKind::kSkipped, none, "", "comment"},
      {"  # indented", false, LineKind::kSkipped, none, "", "indented comment"},
      {"beta,diameter,reynolds,measured", true, LineKind::kHeader, none, "", "header"},
      {"B,D", true, LineKind::kBadHeader, none,
       "the header has no column for reynolds (it needs beta, diameter and reynolds; measured is "
       "optional)",
       "a header without reynolds"},
      {"id,when", true, LineKind::kBadHeader, none,
       "the header has no column for beta, diameter, reynolds (it needs beta, diameter and "
       "reynolds; measured is optional)",
       "every missing column is named"},
      {"beta,d,reynolds,Diameter", true, LineKind::kBadHeader, none,
       "the header names diameter twice (columns 2 and 4)", "two names of one column"},
      {"beta,diameter,reynolds", false, LineKind::kBad, none, "beta \"beta\" is not a number",
       "only the first line can be a header"},
      {"O.55,1.939,2500000", true, LineKind::kBad, none, "beta \"O.55\" is not a number",
       "a mistyped number on the first line is no header"},
      {"nan,1.939,2500000", true, LineKind::kBad, none, "beta is missing (\"nan\")",
       "nan in beta, first line"},
      {"0.35,NA,2e5", false, LineKind::kBad, none, "diameter is missing (\"NA\")",
       "NA in a needed field"},
      {"beta,x,1e39", true, LineKind::kBad, none, "beta \"beta\" is not a number",
       "a number too large still makes the line data"},
      {",2,3", true, LineKind::kBad, none, "beta is empty", "an empty first field is no header"},
      {"0.35,4", false, LineKind::kBad, none,
       "expected 3 or 4 fields (beta,diameter,reynolds[,measured]), found 2", "too few fields"},
      {"1,2,3,4,5", false, LineKind::kBad, none,
       "expected 3 or 4 fields (beta,diameter,reynolds[,measured]), found 5", "too many fields"},
      {"0.35,,2e5", false, LineKind::kBad, none, "diameter is empty", "empty field"},
      {"0.35,1e39,2e5", false, LineKind::kBad, none, "diameter \"1e39\" is beyond single precision",
       "beyond single precision"},
      {"0.35,4,2e5,abc", false, LineKind::kBad, none, "measured \"abc\" is not a number",
       "bad measured Cd"},
      {"0.35,4,x\x01y", false, LineKind::kBad, none, "reynolds \"x?y\" is not a number",
       "control characters are not echoed"},
      {"0.35,4,2e5\r", false, LineKind::kBad, none, "reynolds \"2e5?\" is not a number",
       "a CR inside a line is no line end here: the stream cuts lines"},
      {"0.35,4," + std::string(50, '7') + "z", false, LineKind::kBad, none,
       "reynolds \"7777777777777777777777777777777777777777...\" is not a number",
       "long fields are cut short"},
      {"0.35,\"4,2e5", false, LineKind::kBad, none,
       "field 2 opens a quote that does not close on its line (a line break inside quotes is not "
       "accepted)",
       "a quoted line break"},
      {"0.35,\"4\"x,2e5", false, LineKind::kBad, none, "field 2 has text after its closing quote",
       "text after a quote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TableLayout layout;
    TableRow row;
    FieldList fields;
    std::string error;
    // Only read_first_line can find a header. read_row gets the layout as constructed, so the same
    // names on a later line are reported as a bad beta.
    const LineKind kind = c.first_content ? read_first_line(c.line, layout, row, fields, error)
                                          : read_row(c.line, layout, row, fields, error);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(error, c.error);
    // Rows are compared for data lines only; what the other kinds leave in row is not fixed here.
    if (c.kind != LineKind::kData) continue;
    EXPECT_FALSE(layout.header);
    EXPECT_EQ(bits(row.beta), bits(c.row.beta));
    EXPECT_EQ(bits(row.diameter), bits(c.row.diameter));
    EXPECT_EQ(bits(row.reynolds), bits(c.row.reynolds));
    // An absent measured Cd and one given as 0 both store 0; has_measured alone tells them apart.
    EXPECT_EQ(row.has_measured, c.row.has_measured);
    EXPECT_EQ(bits(row.measured), bits(c.row.measured));
  }
}

TEST(WriteRow, ShortestTextAndEmptyFields) {
  RowResult r;
  r.cd[kApi1990] = 0.6f;
  r.has_cd[kApi1990] = true;
  r.residual[kApi1990] = -0.0f;
  r.has_residual[kApi1990] = true;
  r.status_api1990 = STATUS_OK;
  r.status_api1985_asme1984 = STATUS_BETA_RANGE;
  std::string out = "kept,";
  write_row({0.35f, 4.00001f, 2e5f, 0, false}, r, out);
  // The has_ flags decide between text and an empty field, not the values: a residual of -0 is
  // written, while the Cds without a flag leave nothing. The five empty fields at the end are the
  // four limits columns and the uncertainty.
  EXPECT_EQ(out, "kept,0.35,4.00001,2e+05,,0.6,,,,-0,,,,0,103,,,,,\n");

  r.cd[kApi1985] = 1.17549435e-38f;
  r.cd[kAsme1984] = 3.4028235e38f;
  r.has_cd[kApi1985] = r.has_cd[kAsme1984] = true;
  r.residual[kApi1985] = 123456.79f;
  r.has_residual[kApi1985] = true;
  r.cd_iso2003 = 0.1 + 0.2;
  r.has_cd_iso2003 = true;
  r.residual_iso2003 = -1e-300;
  r.has_residual_iso2003 = true;
  // This difference is the double just below 0.55, whose shortest text is 0.5499999999999999; four
  // decimals with trailing zeros dropped give the 0.55 expected below.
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
    // The two statuses, both 0 in these rows, mark the place: the cut falls 5 characters on, the
    // length of the mark, and leaves the limits columns and the uncertainty. A row with another
    // status would not contain the mark.
    return out.substr(out.find(",0,0,") + 5);
  };
  EXPECT_EQ(row_text("0.5,6,1e6"), ",,,,0.5\n");
  // Here d is beta times D: 0.05 of 1 in is 0.05 in or 1.27 mm, below both 0.45in and 12.5mm.
  // Outside the ISO limits the uncertainty stays empty, so the text ends in a comma.
  EXPECT_EQ(row_text("0.05,1,100"),
            "beta<0.1;D<2in;d<0.45in;Re<4000,beta<0.15;D<1.667in,beta<0.2;D<50mm;d<12.5mm,"
            "beta<0.1;D<50mm;d<12.5mm;Re<5000,\n");
  // 1.667 * 0.7 - 0.5, plus 0.9 (0.75 - 0.7) (2.8 - 2) for D, plus 0.5 for Re
  EXPECT_EQ(row_text("0.7,2,9000"), ",,Re<1260*beta^2*D_mm,,1.2029\n");
  // The diameter is in millimetres here: 1000 mm is 39.37 in, above both 29.25in and 760mm. Beta
  // 0.74 gives 1.667 * 0.74 - 0.5 = 0.73358, written as 0.7336, with nothing added for D or Re.
  EXPECT_EQ(row_text("0.74,1000,1e6", true), ",beta>0.7;D>29.25in,D>760mm,,0.7336\n");
}

// The Cds as the equation routines give them, and the residuals against the
// measured Cd only, empty where they cannot be formed.
TEST(EvaluateRow, ResidualsAgainstTheMeasuredCdOnly) {
  struct Case {
    const char* line;
    bool cd1990, cd1985, cd_iso, residuals, residual_iso;
    const char* why;
  };
  // In the row with M = 1e-38 a Cd near 0.6 gives a residual of about -6e39, past FLT_MAX but well
  // within a double, so only the ISO residual exists. With M = 0 there is nothing to divide by,
  // and no residual is formed.
  const Case cases[] = {
      {"0.35,4.00001,2e5", true, true, true, false, false, "no measured Cd: no residuals at all"},
      {"0.35,4.00001,2e5,0.607", true, true, true, true, true, "measured M"},
      {"0.35,4.00001,2e5,0", true, true, true, false, false, "M zero"},
      {"0.35,4.00001,2e5,1e-38", true, true, true, false, true,
       "residuals beyond single, not beyond double"},
      {"1.2,2,1e5,0.6", false, false, false, false, false, "every equation refuses beta 1.2"},
      {"0.999,6e35,1e5,0.6", true, false, true, true, true, "only the 1985 routine refuses"},
      {"0.35,4,99.99,0.6", false, false, true, true, true, "R below 100: only ISO evaluates"},
      {"0.35,0,2e5,0.6", false, false, false, false, false, "D zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TableRow row;
    std::string error;
    ASSERT_EQ(read_positional_row(c.line, row, error), LineKind::kData) << error;
    const RowResult r = evaluate_row(row);
    float cd1990, cd1985, cd1984;
    std::int16_t status1990, status1985;
    // The expected Cds come from the equation routines themselves, so what is tested is that
    // evaluate_row hands them the right inputs and stores each result in its place.
    compute_api1990(1, row.reynolds, row.beta, row.diameter, cd1990, status1990);
    compute_api1985_asme1984(1, row.reynolds, row.beta, row.diameter, cd1985, cd1984, status1985);
    // The ISO equation takes the doubles read from the text, not the singles handed to the two
    // routines above.
    double cd_iso = 0;
    EXPECT_EQ(compute_iso2003(row.reynolds_double, row.beta_double, row.diameter_double, cd_iso),
              c.cd_iso);
    EXPECT_EQ(r.status_api1990, status1990);
    EXPECT_EQ(r.status_api1985_asme1984, status1985);
    EXPECT_EQ(r.has_cd[kApi1990], c.cd1990);
    EXPECT_EQ(r.has_cd[kApi1985], c.cd1985);
    // One routine yields the 1985 and the 1984 Cd under one status, so both are there or neither
    // is.
    EXPECT_EQ(r.has_cd[kAsme1984], c.cd1985);
    EXPECT_EQ(r.has_cd_iso2003, c.cd_iso);
    // The order must be that of the indices of r.cd, since the loop uses e for both.
    const float cds[] = {cd1990, cd1985, cd1984};
    for (int e = 0; e < kHistoricCount; ++e) {
      SCOPED_TRACE(e);
      if (r.has_cd[e]) {
        EXPECT_EQ(bits(r.cd[e]), bits(cds[e]));
      }
      // For 0.999,6e35 the case expects residuals, yet those of 1985 and 1984 must be missing,
      // because there is no Cd to compare with.
      EXPECT_EQ(r.has_residual[e], c.residuals && r.has_cd[e]);
      float expected = 0;
      if (r.has_residual[e]) {
        ASSERT_TRUE(compute_residual(row.measured, cds[e], expected));
        EXPECT_EQ(bits(r.residual[e]), bits(expected));
      }
    }
    if (r.has_cd_iso2003) {
      EXPECT_EQ(r.cd_iso2003, cd_iso);
    }
    EXPECT_EQ(r.has_residual_iso2003, c.residual_iso);
    if (r.has_residual_iso2003) {
      // A percentage of the measured Cd. The comparison is exact, so the steps have to come in
      // this order: dividing first could round differently.
      EXPECT_EQ(r.residual_iso2003, (row.measured_double - cd_iso) * 100 / row.measured_double);
    }
  }
}

// The uncertainty is given exactly for the rows inside the ISO limits.
TEST(EvaluateRow, UncertaintyOnlyInsideTheIsoLimits) {
  struct Case {
    const char* line;
    bool mm;
    bool expected;
    const char* why;
  };
  // The bounds themselves belong to the range. Beta 0.1 with D 125 mm and beta 0.25 with D 50 mm
  // both give d = 12.5 mm, the lower bound of d; 1.9 in is 48.26 mm, just short of the 50 mm
  // needed.
  const Case cases[] = {
      {"0.5,6,1e6", false, true, "inside"},
      {"0.1,125,5000", true, true, "on the lower bounds of beta, d and Re"},
      {"0.25,50,5000", true, true, "on the lower bounds of D and d"},
      {"0.75,1000,1e8", true, true, "on the upper bounds"},
      {"0.0999,6,1e6", false, false, "beta below"},
      {"0.5,6,4999", false, false, "Re below 5000"},
      {"0.5,1.9,1e6", false, false, "D below 50 mm"},
      {"1.2,6,1e6", false, false, "no Cd either"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TableRow row;
    std::string error;
    ASSERT_EQ(read_positional_row(c.line, row, error, c.mm), LineKind::kData) << error;
    const RowResult r = evaluate_row(row);
    EXPECT_EQ(r.has_uncertainty_iso2003, c.expected);
    double u = 0;
    if (c.expected) {
      ASSERT_TRUE(
          uncertainty_iso2003(row.reynolds_double, row.beta_double, row.diameter_double, u));
      EXPECT_EQ(r.uncertainty_iso2003, u);
    }
  }
}

// Fills in residuals and their flags but no Cd. The flags of asme1984 and iso2003 can be cleared,
// which gives the equations different counts.
RowResult with_residuals(float a, float b, float c, bool has_c = true, double iso = 0,
                         bool has_iso = false) {
  RowResult r;
  r.residual[kApi1990] = a;
  r.residual[kApi1985] = b;
  r.residual[kAsme1984] = c;
  r.has_residual[kApi1990] = r.has_residual[kApi1985] = true;
  r.has_residual[kAsme1984] = has_c;
  r.residual_iso2003 = iso;
  r.has_residual_iso2003 = has_iso;
  return r;
}

TEST(Summary, StatisticsOverRowsWithAMeasuredCd) {
  const TableRow measured{0.5f, 2.0f, 1e4f, 0.6f, true};
  const TableRow unmeasured{0.5f, 2.0f, 1e4f, 0.0f, false};
  Summary s;
  add_to_summary(s, measured, with_residuals(1, -2, 5, true, 0.5, true));
  add_to_summary(s, measured, with_residuals(2, -2, 0, false, 0.25, true));
  // Its residuals are flagged as present, but the row has no measured Cd and must not count: with
  // it the api1990 maximum would be 100, not 4.
  add_to_summary(s, unmeasured, with_residuals(100, 100, 100, true, 100, true));
  add_to_summary(s, measured, with_residuals(3, -2, 0, false));
  add_to_summary(s, measured, with_residuals(4, -2, 0, false, -1.25, true));
  std::string out;
  // stddev divides by n - 1: for 1, 2, 3, 4 the squared deviations sum to 5, and sqrt(5 / 3) is
  // 1.2909944. asme1984 has a single value, for which that divisor is 0, so its field is empty.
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

TEST(Summary, EmptyAndExtreme) {
  Summary s;
  std::string out;
  write_summary(s, OutputFormat::kCsv, out);
  EXPECT_EQ(out,
            "equation,count,mean,stddev,min,max,rms\n"
            "api1990,0,,,,,\napi1985,0,,,,,\nasme1984,0,,,,,\niso2003,0,,,,,\n");
  const TableRow measured{0.5f, 2.0f, 1e4f, 0.6f, true};
  // FLT_MAX and its negative have mean 0 but a stddev of sqrt(2) * FLT_MAX, which no finite single
  // can hold, so that field is empty. Two DBL_MAX make a plain sum in doubles infinite; their mean
  // still has to come out as DBL_MAX.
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

struct Output {
  std::string out, err;
  bool rejected;
};

// Runs the input through the calls in their order, cut into pieces of chunk bytes. chunk must be
// above 0, or the loop would not advance; an empty input goes from table_begin straight to
// table_end.
Output run_in_chunks(std::string_view input, std::size_t chunk, bool summary = false) {
  TableRun run;
  run.summary = summary;
  Output o;
  table_begin(run, o.out);
  for (std::size_t i = 0; i < input.size(); i += chunk) {
    table_feed(run, input.substr(i, chunk), o.out, o.err);
  }
  // Needed after the last piece too: only here is it known that a final line without a line end,
  // as in the tests below, is complete.
  table_end(run, o.out, o.err);
  o.rejected = run.any_rejected;
  return o;
}

TEST(Stream, AnyChunkingGivesTheSameOutput) {
  const std::string input =
      "\xEF\xBB\xBF# calibration run\r\n"
      "beta,diameter,reynolds,measured\r\n"
      "\r\n"
      "0.35,4.00001,200000\r\n"
      "0.5x,2,1e4\n"
      "0.6, 0.5, 10000, 0.64\n"
      "1.2,2,1e5";
  const Output whole = run_in_chunks(input, input.size());
  EXPECT_EQ(whole.out,
            std::string(kTableHeader) + "0.35,4.00001,2e+05,,0.5998782,0.5994906,0.599984," +
                iso_cd_text(0.35, 4.00001, 2e5) + ",,,,,0,0,,,,,0.5\n" +
                "0.6,0.5,10000,0.64,0.63853824,0.6303052,0.6203034," + iso_cd_text(0.6, 0.5, 1e4) +
                ",0.22839755,1.5148149,3.0775928," + iso_residual_text(0.6, 0.5, 1e4, 0.64) +
                ",0,0,D<2in;d<0.45in,D<1.667in,D<50mm;d<12.5mm,D<50mm;d<12.5mm,\n"
                "1.2,2,1e+05,,,,,,,,,,103,103,beta>0.75,beta>0.7,beta>0.75,beta>0.75,\n");
  EXPECT_EQ(whole.err, "korvin-table: line 5: beta \"0.5x\" is not a number\n");
  EXPECT_TRUE(whole.rejected);
  // From single bytes up, cuts fall inside the byte order mark, between CR and LF and within
  // numbers.
  for (std::size_t chunk = 1; chunk < 40; ++chunk) {
    SCOPED_TRACE(chunk);
    const Output o = run_in_chunks(input, chunk);
    EXPECT_EQ(o.out, whole.out);
    EXPECT_EQ(o.err, whole.err);
  }
}

// Past the start of the input that is held for its check, chunks reach the
// line cutter as they come: a CRLF split between two of them is one line end,
// and LF, CRLF and a lone CR each count one line.
TEST(Stream, LineEndsAcrossChunks) {
  std::string input = "beta,diameter,reynolds,measured\r\n";
  for (int i = 0; i < 600; ++i) input += "# pad\r\n";  // lines 2 to 601
  input +=
      "0.35,4.00001,200000\r\n"
      "bad1\r"
      "0.6,0.5,10000,0.64\n"
      "bad2\r\n"
      "\r"
      "bad3";
  // The header line of 33 bytes and 600 lines of 7 bytes make 4233, so the rows come after the
  // 4096 bytes from which the cuts below start.
  ASSERT_GT(input.size(), 4200u);
  const std::string rows = std::string(kTableHeader) +
                           "0.35,4.00001,2e+05,,0.5998782,0.5994906,0.599984," +
                           iso_cd_text(0.35, 4.00001, 2e5) +
                           ",,,,,0,0,,,,,0.5\n"
                           "0.6,0.5,10000,0.64,0.63853824,0.6303052,0.6203034," +
                           iso_cd_text(0.6, 0.5, 1e4) + ",0.22839755,1.5148149,3.0775928," +
                           iso_residual_text(0.6, 0.5, 1e4, 0.64) +
                           ",0,0,D<2in;d<0.45in,D<1.667in,D<50mm;d<12.5mm,D<50mm;d<12.5mm,\n";
  const std::string messages =
      "korvin-table: line 603: expected 4 fields, as the header names, found 1\n"
      "korvin-table: line 605: expected 4 fields, as the header names, found 1\n"
      "korvin-table: line 607: expected 4 fields, as the header names, found 1\n";
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                            std::size_t{64}, std::size_t{4096}, input.size()}) {
    SCOPED_TRACE(chunk);
    const Output o = run_in_chunks(input, chunk);
    EXPECT_EQ(o.out, rows);
    EXPECT_EQ(o.err, messages);
  }
  // Every cut that falls between the CR and the LF of a line end.
  for (std::size_t at = input.find("\r\n", 4096); at != std::string::npos;
       at = input.find("\r\n", at + 1)) {
    SCOPED_TRACE(at);
    TableRun run;
    Output o;
    table_begin(run, o.out);
    // The first piece ends with the CR and the second begins with the LF. Taken as two line ends,
    // they would raise the line number of at least the last message by one.
    table_feed(run, std::string_view(input).substr(0, at + 1), o.out, o.err);
    table_feed(run, std::string_view(input).substr(at + 1), o.out, o.err);
    table_end(run, o.out, o.err);
    EXPECT_EQ(o.out, rows);
    EXPECT_EQ(o.err, messages);
  }
}

// Refused as a whole, whatever the chunks: one message, no row, even when the
// rows would come in the first chunk.
TEST(Stream, RefusedInputWritesNothing) {
  std::string utf16 = "\xFF\xFE";
  // Each character is followed by a zero byte, as in little-endian UTF-16. The braces matter: they
  // list two characters, whereas parentheses would ask for c zero bytes.
  for (const char c : std::string("0.35,4,2e5\n")) utf16 += std::string{c, '\0'};
  // The second and third inputs put good rows ahead of a byte that is not valid UTF-8 and of a run
  // of zero bytes, so no row, nor even the column names, may go out before the check is done.
  for (const std::string& input :
       {utf16, std::string("0.35,4,2e5\n0.5,2,1e4\n\xE9\n"),
        std::string("0.35,4,2e5\n") + std::string(5000, '\0'), std::string("id,beta\n0.35\n")}) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, input.size()}) {
      SCOPED_TRACE(chunk);
      const Output o = run_in_chunks(input, chunk);
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
  }
}

// The pipeline writes the fields it read from their own digits; the text
// must be what write_row gives from the singles alone.
TEST(Stream, FieldsWrittenFromTheirDigitsAsFromTheirSingles) {
  std::mt19937 random(1990);
  std::string input;
  std::string expected(kTableHeader);
  // The formats vary the digits as well as the notation: %.9g can give more digits than the single
  // needs, and %.3f turns small values into 0.000 or -0.000.
  const char* const formats[] = {"%.6g", "%.7g", "%.8g", "%.5e", "%.9g", "%.3f"};
  for (int i = 0; i < 5000; ++i) {
    std::string line;
    for (int f = 0; f < 4; ++f) {
      const double v = std::ldexp(static_cast<double>(random()) / 4294967296.0 + 0.5,
                                  static_cast<int>(random() % 60) - 30);
      char field[64];
      std::snprintf(field, sizeof field, formats[random() % 6], random() % 5 == 0 ? -v : v);
      line += (f > 0 ? "," : "") + std::string(field);
    }
    input += line + "\n";
    TableRow row;
    FieldList fields;
    std::string error;
    // Negative and zero fields are data as well; whether an equation accepts them is decided
    // later, by evaluate_row.
    ASSERT_EQ(read_row(line, TableLayout{}, row, fields, error), LineKind::kData) << line;
    write_row(row, evaluate_row(row), expected);
  }
  const Output o = run_in_chunks(input, 4096);
  EXPECT_EQ(o.out, expected);
}

TEST(Stream, OverlongLineIsRejectedWithoutHoldingIt) {
  const std::string long_line(3 * kMaxLineLength, '1');
  const std::string input = "0.35,4,2e5\n" + long_line + "\n0.5,2,1e4\n" + long_line;
  TableRun run;
  std::string out, err;
  for (std::size_t i = 0; i < input.size(); i += 1000) {
    table_feed(run, std::string_view(input).substr(i, 1000), out, err);
    // Capacity shows what was allocated, not just what is held now. It may reach 131072 at most,
    // less than the 196608 characters of the long line, so that line cannot have been collected
    // whole.
    ASSERT_LE(run.partial_line.capacity(), 2 * kMaxLineLength);
  }
  table_end(run, out, err);
  EXPECT_EQ(err,
            "korvin-table: line 2: line is longer than 65536 characters\n"
            "korvin-table: line 4: line is longer than 65536 characters\n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);  // the header and two rows
  EXPECT_TRUE(run.any_rejected);
}

TEST(Stream, SummaryReplacesTheRows) {
  // With two rows the stddev is their difference over sqrt(2): for api1990 (1.1732787 -
  // 0.22839755) / 1.4142136 = 0.6681319.
  const Output o =
      run_in_chunks("0.35,4.00001,200000,0.607\n0.6,0.5,10000,0.64\n0.55,1.939,2.5e6\n", 7, true);
  // The row without a measured Cd counts for no equation.
  const char* const starts[] = {
      "equation,count,mean,stddev,min,max,rms\n",
      "api1990,2,0.7008381,0.6681319,0.22839755,1.1732787,",
      "api1985,2,1.375975,0.19634919,1.2371352,1.5148149,",
      "asme1984,2,2.116721,1.3588781,1.155849,3.0775928,",
      "iso2003,2,",
  };
  // Walks from line to line; each expected text is compared only as the beginning of its line, so
  // the rms, and for iso2003 all that follows the count, is left open.
  std::size_t at = 0;
  for (const char* start : starts) {
    EXPECT_EQ(o.out.compare(at, std::strlen(start), start), 0) << o.out;
    at = o.out.find('\n', at) + 1;
  }
  // Nothing may follow the five lines, so no row was written beside the summary. If a line were
  // missing, find would return npos, and npos + 1 is 0, which fails here.
  EXPECT_EQ(at, o.out.size());
  EXPECT_EQ(o.err, "");
  EXPECT_FALSE(o.rejected);
}

}  // namespace
