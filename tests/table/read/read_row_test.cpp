// Lines read as rows: fields, missing values, headers on the first content
// line only, the messages of rejected lines, and diameters in millimetres.

#include "table/read/read_row.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "table/read/input_check.h"
#include "tests/table/table_fixtures.h"

namespace korvin {
namespace {

// Comparing the bit patterns tells -0 from +0 and shows a difference in the last bit, which a
// float comparison with a tolerance would let through.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Each line as the first content line (where a header may stand) and as a
// later one of a file without header.
TEST(ReadRow, Lines) {
  // The row member is compared for data lines alone. The error text is compared for every kind, so
  // lines that are skipped or taken as a header must leave it empty.
  struct Case {
    std::string line;
    bool first_content;
    LineKind kind;
    // The braces in the table fill beta, diameter, reynolds, measured and has_measured, in that
    // order.
    TableRow row;
    const char* error;
    const char* why;
  };
  // Fills the row of cases that yield no data. The loop moves on before it looks at the row of
  // such a case.
  const TableRow none;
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
      {"  # indented", true, LineKind::kSkipped, none, "", "indented comment"},
      {"  # indented", false, LineKind::kBad, none,
       "expected 3 or 4 fields (beta,diameter,reynolds[,measured]), found 1",
       "after the start a '#' line is a row like any other"},
      {"#1,4,2e5", false, LineKind::kBad, none, "beta \"#1\" is not a number",
       "a run id that starts with '#' is read, not dropped"},
      {"beta,diameter,reynolds,measured", true, LineKind::kHeader, none, "", "header"},
      {"B,D", true, LineKind::kBadHeader, none,
       "the header has no column for reynolds (it needs beta, diameter and reynolds; measured is "
       "optional); its columns are: B, D; "
       "reynolds may be named reynolds, re, re_d, red, r, reynolds_number, pipe_reynolds"
       ", or any name given with --columns "
       "FIELD=NAME",
       "a header without reynolds"},
      {"id,when", true, LineKind::kBadHeader, none,
       "the header has no column for beta, diameter, reynolds (it needs beta, diameter and "
       "reynolds; measured is optional); its columns are: id, when; "
       "beta may be named beta, b, beta_ratio, diameter_ratio, d/D"
       "; "
       "diameter may be named diameter, d, pipe_diameter, pipe_id, inside_diameter, d_pipe, "
       "diameter_in, d_in, pipe_diameter_in, diameter_mm, d_mm, pipe_diameter_mm"
       "; "
       "reynolds may be named reynolds, re, re_d, red, r, reynolds_number, pipe_reynolds"
       ", or any name given with --columns FIELD=NAME",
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
    // A new mapping for each case, because read_first_line may take the line as a header and
    // record it there. A mapping kept from an earlier case could change how the next line is read.
    ColumnMapping layout;
    TableRow row;
    FieldList fields;
    std::string error;
    // The same text can give two results. "  # indented" is skipped as the first content line, but
    // read_row takes it as a row with one field and rejects it.
    const LineKind kind = c.first_content ? read_first_line(c.line, layout, row, fields, error)
                                          : read_row(c.line, layout, row, fields, error);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(error, c.error);
    if (c.kind != LineKind::kData) continue;
    // A first line that turns out to be data must not leave the mapping marked as having a header.
    EXPECT_FALSE(layout.header);
    EXPECT_EQ(bits(row.beta), bits(c.row.beta));
    EXPECT_EQ(bits(row.diameter), bits(c.row.diameter));
    EXPECT_EQ(bits(row.reynolds), bits(c.row.reynolds));
    EXPECT_EQ(row.has_measured, c.row.has_measured);
    // Compared even where has_measured is false: the field then has to hold +0, not a value left
    // over or a NaN read from the text.
    EXPECT_EQ(bits(row.measured), bits(c.row.measured));
  }
}

// A plain ASCII line is split in one pass that also stands for the UTF-8
// check; any other line is checked, then split in full: a bad byte, a NUL, a
// good sequence and a quote at every place around the sixteen-byte steps.
TEST(ReadRow, EveryLineIsCheckedOrPlainAscii) {
  struct Case {
    // A std::string and not a char pointer, because one case is a single NUL byte, which would end
    // a C string before the line was built.
    std::string bytes;  // in the blanks before the diameter
    LineKind kind;
    // Splits the bad lines in two: those refused for their bytes, where a NUL counts too, and
    // those whose bytes pass but whose field is no number.
    bool not_utf8;
    const char* why;
  };
  const Case cases[] = {
      {"\xE9", LineKind::kBad, true, "Latin-1"},
      {std::string(1, '\0'), LineKind::kBad, true, "NUL"},
      {"\xC3", LineKind::kBad, true, "a cut sequence"},
      {"\xC3\xA9", LineKind::kBad, false, "a good sequence, then no number"},
      {"\"4\"", LineKind::kData, false, "a quoted diameter"},
      {"4", LineKind::kData, false, "plain"},
  };
  for (const Case& c : cases) {
    // "0.35," takes 5 bytes, so the tested bytes start at offsets 5 to 41. That crosses the step
    // boundaries at 16 (11 blanks) and 32 (27 blanks) and meets every position within a
    // sixteen-byte step at least twice.
    for (std::size_t blanks = 0; blanks <= 36; ++blanks) {
      SCOPED_TRACE(testing::Message() << c.why << " after " << blanks << " blanks");
      const std::string line = "0.35," + std::string(blanks, ' ') + c.bytes + ",2e5";
      ColumnMapping layout;
      TableRow row;
      FieldList fields;
      std::string error;
      RowFault fault;
      EXPECT_EQ(read_row(line, layout, row, fields, error, &fault), c.kind);
      if (c.kind == LineKind::kData) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(bits(row.diameter), bits(4.0f));
        // Reynolds stands after the tested bytes, so this shows that the split found the right
        // place again after the blanks and the quotes.
        EXPECT_EQ(bits(row.reynolds), bits(2e5f));
      } else if (c.not_utf8) {
        // The reported offset counts from 0 and names the first offending byte. With 11 blanks it
        // is 16. For the cut sequence it is the lead byte \xC3, not the comma that follows it.
        EXPECT_EQ(error, bad_line_error(line, 5 + blanks));
        EXPECT_EQ(fault.kind, FaultKind::kNotUtf8);
      } else {
        // The two bytes C3 A9 form one valid character, so the refusal has to come from reading
        // the number and not from the UTF-8 check.
        EXPECT_NE(fault.kind, FaultKind::kNotUtf8);
      }
    }
  }
}

// The digits of n / 254 * 10^(exponent + 1), the exact value in inches of
// n * 10^exponent mm, by long division to 45 places: far more than any
// rounding to double needs.
std::string exact_inches(std::uint64_t n, int exponent) {
  // An inch is 25.4 mm, so n * 10^e mm is n / 254 * 10^(e + 1) inches, which keeps the divisor
  // whole. For 101.6 mm, n is 1016 and e is -1: 1016 / 254 gives 4 with no rest, and the text
  // becomes 4.000...e0.
  std::string text = std::to_string(n / 254) + ".";
  std::uint64_t rest = n % 254;
  for (int i = 0; i < 45; ++i) {
    // The rest stays below 254, so ten times it stays below 2540 and the quotient is a single
    // digit from 0 to 9. For 52.5 mm, 525 leaves 2 and rest 17; then 170 gives 0, 1700 gives 6 and
    // 1760 gives 6, so the text starts 2.066.
    rest *= 10;
    text += static_cast<char>('0' + rest / 254);
    rest %= 254;
  }
  return text + "e" + std::to_string(exponent + 1);
}

// The inch values must be the closest float and the closest double to the exact quotient, not
// merely near it. The expected values therefore come from a long decimal text and not from a
// floating-point division, which could repeat the rounding under test.
TEST(Millimetres, ReadToTheNearestInches) {
  struct Case {
    const char* text;
    // The number in the text written as n * 10^exponent, so that exact_inches can work in
    // integers: 12345.678 is 12345678 with exponent -3. Both must be changed together with the
    // text.
    std::uint64_t n;
    int exponent;
    const char* why;
  };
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
    // The last argument says that the diameter is in millimetres. ASSERT stops the test here,
    // since a row that was not read has no diameters to compare.
    ASSERT_EQ(read_positional_row(line, row, error, true), LineKind::kData) << error;
    const std::string exact = exact_inches(c.n, c.exponent);
    float single = 0;
    double nearest = 0;
    // The float is parsed from the decimal text and not cast from the double below. Rounding first
    // to double and then to float can end one step away from the nearest float.
    std::from_chars(exact.data(), exact.data() + exact.size(), single);
    std::from_chars(exact.data(), exact.data() + exact.size(), nearest);
    EXPECT_EQ(row.diameter, single) << exact;
    EXPECT_EQ(row.diameter_double, nearest) << exact;
    // The millimetre value must be the number as written, parsed directly. Going to inches and
    // back could change its last bit.
    EXPECT_EQ(row.diameter_mm, std::strtod(c.text, nullptr));
    EXPECT_EQ(row.diameter_field, std::strtof(c.text, nullptr));
    EXPECT_TRUE(row.diameter_in_mm);
  }
}

// One FieldList serves every line of a block, and a meter's lines repeat
// its beta and D: each line read after the others gives what it gives read
// alone, in inches and in millimetres, with decimal commas, and after lines
// that fail on the repeated fields.
TEST(ReadRow, LinesAfterOthersReadAsAlone) {
  struct Case {
    const char* line;
    const char* why;
  };
  // The order of these lines is part of the test: each one depends on what the earlier ones left
  // in the shared FieldList. A line that repeats a text checks reuse, one that differs in a single
  // byte checks that reuse is refused, and a failing line checks that nothing wrong is kept for
  // the next.
  const Case cases[] = {
      {"0.459664,5.97708,4.39506e+06,0.60110", "kept"},
      {"0.459664,5.97708,111105,0.59501", "beta and D repeated"},
      {"0.459664, 5.97708 ,95506", "D with blanks around it, three fields"},
      {"0.459665,5.97708,95506", "beta differs in its last byte"},
      {"0.459665,5.97709,95506", "D differs in its last byte"},
      {"x0.459665,5.97709,95506", "beta is no number"},
      {"0.459665,1e39,95506", "D beyond the singles"},
      {"0.459665,5.97709,95506", "the kept texts after the failures"},
      {"NA,5.97709,95506", "beta missing"},
      {"0.459665,,95506", "D empty"},
      {"0.459665,5.97709,95506", "the kept texts again"},
      {"0.5,4,2e5", "short texts"},
      {"0.5,4,2e5", "short texts repeated"},
      {"0.12345678901234567,4.1234567890123456,2e5", "texts longer than what is kept"},
      {"0.12345678901234567,4.1234567890123456,2e5", "and repeated"},
      {"-0.5,-0,2e5", "signs"},
      {"+0.5,+0,2e5", "other signs, the same lengths"},
  };
  for (const bool mm : {false, true}) {
    for (const bool decimal_comma : {false, true}) {
      SCOPED_TRACE(mm ? "millimetres" : "inches");
      SCOPED_TRACE(decimal_comma ? "decimal commas" : "decimal points");
      ColumnMapping mapping;
      mapping.diameter_mm = mm;
      if (decimal_comma) {
        // With decimal commas the fields need another separator, or each number would be cut in
        // two.
        mapping.line.dialect.separator = ';';
        mapping.line.decimal_comma = true;
      }
      // Lives across all lines of one setting, so that texts kept from one line can meet the next.
      // It is made anew when the unit or the decimal sign changes, so the mapping stays the same
      // for as long as the list is in use.
      FieldList shared;
      for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string line = c.line;
        if (decimal_comma) {
          // Both characters are swapped in one pass: "0.5,4,2e5" becomes "0,5;4;2e5". Replacing
          // points first and commas afterwards would turn the new decimal commas into separators
          // too.
          for (char& ch : line) ch = ch == ',' ? ';' : ch == '.' ? ',' : ch;
        }
        TableRow row, alone_row;
        std::string error, alone_error;
        RowFault fault, alone_fault;
        // An empty list for every line gives the reference result, which cannot depend on earlier
        // lines.
        FieldList fresh;
        const LineKind kind = read_row(line, mapping, row, shared, error, &fault);
        const LineKind alone = read_row(line, mapping, alone_row, fresh, alone_error, &alone_fault);
        // ASSERT ends the whole test at the first line whose kind differs, because the comparisons
        // below assume that both reads ended the same way.
        ASSERT_EQ(kind, alone) << line;
        EXPECT_EQ(error, alone_error);
        EXPECT_EQ(fault.kind, alone_fault.kind);
        EXPECT_EQ(fault.field, alone_fault.field);
        // For a rejected or skipped line just the kind, the message and the fault are compared;
        // the contents of its row are left open.
        if (kind != LineKind::kData) continue;
        EXPECT_EQ(bits(row.beta), bits(alone_row.beta));
        EXPECT_EQ(bits(row.diameter), bits(alone_row.diameter));
        EXPECT_EQ(bits(row.diameter_field), bits(alone_row.diameter_field));
        EXPECT_EQ(row.beta_double, alone_row.beta_double);
        EXPECT_EQ(row.diameter_double, alone_row.diameter_double);
        EXPECT_EQ(row.diameter_mm, alone_row.diameter_mm);
        // EXPECT_EQ holds for -0 and +0, so the sign needs a check of its own. It matters for the
        // last two lines, where the diameter is "-0" and then "+0", texts of equal length.
        EXPECT_EQ(std::signbit(row.diameter_double), std::signbit(alone_row.diameter_double));
        // The kept texts are compared as well as the numbers, since a reused number with the text
        // of another line would otherwise go unseen.
        for (int f = 0; f < kInputFieldCount; ++f) {
          EXPECT_EQ(row.text[f], alone_row.text[f]) << f;
        }
      }
    }
  }
}

// A marker has to be the whole field once the blanks around it are gone, in upper or lower case.
// The near misses guard against matching on a part: "-0" starts like the lone dash but is a
// number, and "nul" is one letter short of a marker.
TEST(IsMissingValue, SpreadsheetAndLanguageMarkers) {
  struct Case {
    const char* field;
    bool missing;
    const char* why;
  };
  const Case cases[] = {
      {"", true, "empty"},
      {"  ", true, "blanks only"},
      {"NA", true, "R"},
      {"n/a", true, "N/A in lower case"},
      {"NaN", true, "pandas"},
      {"null", true, "JSON"},
      {"None", true, "Python"},
      {"NULL", true, "SQL"},
      {"#N/A", true, "Excel"},
      {" #n/a ", true, "any case, blanks around"},
      {"-", true, "a lone dash"},
      {"--", false, "two dashes"},
      {"-0", false, "a number"},
      {"0", false, "zero is a value"},
      {"nul", false, "a near miss"},
      {"#N/A!", false, "another text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(is_missing_value(c.field), c.missing);
  }
}

}  // namespace
}  // namespace korvin

namespace korvin {
namespace {

// Builds a mapping from header names as a file's header line would. The unit is set before
// read_header runs, so it is in place when the columns are worked out. It serves reduced headers
// too. EXPECT and not ASSERT is used because ASSERT cannot stand in a function that returns a
// value, so a failed header is reported and the test goes on.
ColumnMapping raw_mapping(const std::vector<std::string_view>& names, bool mm = false) {
  ColumnMapping mapping;
  mapping.diameter_mm = mm;
  std::string error;
  EXPECT_TRUE(read_header(names, mapping, error)) << error;
  return mapping;
}

// A reduced row takes its taps from its taps column where the header has
// one, else (and where the field is missing) from the command line.
TEST(ReadRow, TapsOfReducedRows) {
  struct Case {
    bool taps_column;
    const char* line;
    LineKind kind;
    Taps taps;
    const char* why;
  };
  const Case cases[] = {
      {false, "0.5,4,1e5", LineKind::kData, Taps::kDD2, "no taps column: the command line's"},
      {true, "0.5,4,1e5,corner", LineKind::kData, Taps::kCorner, "the row's taps"},
      {true, "0.5,4,1e5,flange", LineKind::kData, Taps::kFlange,
       "the row's, not the command line's"},
      {true, "0.5,4,1e5,", LineKind::kData, Taps::kDD2, "missing: the command line's"},
      {true, "0.5,4,1e5,NA", LineKind::kData, Taps::kDD2, "NA: the command line's"},
      {true, "0.5,4,1e5,pipe", LineKind::kBad, Taps::kDD2, "no taps at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string_view> names = {"beta", "diameter", "reynolds"};
    // Added last, to match the lines of the table, whose fourth field holds the taps.
    if (c.taps_column) names.push_back("taps");
    ColumnMapping mapping = raw_mapping(names);
    // Stands for the command line's choice. It differs from kFlange, which a mapping has when
    // nothing is set, so a row that fell back to the default would not pass as one that took this
    // value.
    mapping.taps = Taps::kDD2;
    TableRow row;
    FieldList fields;
    std::string error;
    ASSERT_EQ(read_row(c.line, mapping, row, fields, error), c.kind) << error;
    if (c.kind == LineKind::kData) {
      EXPECT_EQ(row.taps, c.taps);
    }
  }
}

// A raw row read as the reduced row of its shortest texts, with what only
// the raw row knows beside it.
TEST(ReadRow, RawRowIsItsReduction) {
  const ColumnMapping mapping = raw_mapping(
      {"qm", "dp", "p2 [kPa]", "rho1", "mu", "kappa", "bore", "diameter", "taps"}, true);
  TableRow row;
  FieldList fields;
  std::string error;
  // The pressure upstream is not given: it follows from 90 kPa downstream plus dp of 1e4 Pa, which
  // makes 100 kPa and a pressure ratio of 0.9. Beta is 50 / 100.
  ASSERT_EQ(read_row("0.5,1e4,90,1.2,1.8e-5,1.4,50,100,corner", mapping, row, fields, error),
            LineKind::kData)
      << error;
  EXPECT_TRUE(row.raw);
  EXPECT_EQ(row.taps, Taps::kCorner);
  EXPECT_EQ(row.beta, 0.5f);
  EXPECT_EQ(row.beta_double, 0.5);
  EXPECT_EQ(row.bore, 50.0) << "in the unit of the diameter column";
  EXPECT_EQ(row.diameter_mm, 100.0);
  EXPECT_TRUE(row.diameter_in_mm);
  EXPECT_EQ(row.diameter_double, 100 / 25.4) << "as 100 mm reads";
  EXPECT_EQ(row.pressure_ratio, 0.9);
  // python3-fluids: orifice_expansibility(D=0.1, Do=0.05, P1=1e5, P2=9e4,
  // k=1.4) = 0.9731308307348583.
  EXPECT_NEAR(row.epsilon, 0.9731308307348583, 1e-15);
  // The header has no measured column. The value comes from the row's own quantities, as qm, dp
  // and bore are all given.
  EXPECT_TRUE(row.has_measured);
  // Reynolds number from mass flow, 4 qm / (pi mu D), with D in metres: 100 mm is 0.1 m, which
  // gives about 353678.
  EXPECT_NEAR(row.reynolds_double, 4 * 0.5 / (3.141592653589793 * 1.8e-5 * 0.1), 1e-7);

  // A reduced row read after it takes the command line's taps again.
  const ColumnMapping reduced = raw_mapping({"beta", "diameter", "reynolds"});
  // The same row and field list are used again on purpose, so that anything the raw row left
  // behind would show in the checks below.
  ASSERT_EQ(read_row("0.5,4,1e5", reduced, row, fields, error), LineKind::kData) << error;
  EXPECT_FALSE(row.raw);
  EXPECT_EQ(row.taps, Taps::kFlange);
  // Both values must go back to their neutral state: an expansibility of 1 changes nothing, and
  // the pressure ratio counts as not given.
  EXPECT_EQ(row.epsilon, 1.0);
  EXPECT_FALSE(is_given(row.pressure_ratio));
}

// Lengths without a unit follow the diameter's unit, or --units.
TEST(ReadRow, RawLengthUnits) {
  struct Case {
    std::vector<std::string_view> names;
    bool mm;
    const char* line;
    // Expected lengths in metres, whatever unit the line uses, so that all cases share the checks
    // below: 2 in is 0.0508 m.
    double bore_m, diameter_m;
    const char* why;
  };
  const Case cases[] = {
      {{"qm", "dp", "rho1", "mu", "bore", "diameter"},
       false,
       "1,1e4,1000,1e-3,2,4",
       0.0508,
       0.1016,
       "inches by default"},
      {{"qm", "dp", "rho1", "mu", "bore", "diameter"},
       true,
       "1,1e4,1000,1e-3,50,100",
       0.05,
       0.1,
       "millimetres chosen"},
      {{"qm", "dp", "rho1", "mu", "bore [m]", "diameter [cm]"},
       false,
       "1,1e4,1000,1e-3,0.05,10",
       0.05,
       0.1,
       "each its own unit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const ColumnMapping mapping = raw_mapping(c.names, c.mm);
    TableRow row;
    FieldList fields;
    std::string error;
    ASSERT_EQ(read_row(c.line, mapping, row, fields, error), LineKind::kData) << error;
    // The ratio catches lengths read in different units. In the last case 0.05 m over 10 cm is
    // 0.5; taking both numbers in one unit would give 0.005.
    EXPECT_NEAR(row.beta_double, c.bore_m / c.diameter_m, 1e-15);
    // The row keeps its diameter in inches even when the column is in another unit: 0.1 m becomes
    // about 3.937.
    EXPECT_NEAR(row.diameter_double, c.diameter_m / 0.0254, 1e-12);
  }
}

// A row whose header leaves out qm, dp or bore keeps what it gives, in SI
// and at flowing temperature, for the solver; the left-out quantity's
// stand-in, which takes it through the reduction's checks, shows nowhere.
TEST(ReadRow, SolvedRowsKeepWhatTheyGive) {
  struct Case {
    std::vector<std::string_view> names;
    const char* line;
    SolveMode mode;
    double qm, dp, bore_m, diameter_m;
    const char* why;
  };
  // Marks the quantity that the header leaves out. A negative number cannot be mistaken for an
  // expected flow, pressure or length.
  constexpr double kAbsentValue = -1;
  // 316 stainless at 10 degC below the reference 20 degC: lengths shrink by
  // 1 - 0.00000925 * 1.8 * 10 (its coefficient per degF, per kelvin).
  const double shrink = 1 - 0.00000925 * 1.8 * 10;
  // The units differ from SI so that a missed conversion shows: 25 mbar is 2500 Pa and 3600 kg/h
  // is 1 kg/s. In the last case the pipe shrinks by the factor 0.9998335, from 0.14636 m to about
  // 0.1463356 m.
  const Case cases[] = {
      {{"dp [mbar]", "p1 [bar]", "kappa", "rho1", "mu", "bore [mm]", "diameter [mm]"},
       "25,40,1.3,33,1.1e-5,76.2,146.36",
       SolveMode::kMassFlow,
       kAbsentValue,
       2500,
       0.0762,
       0.14636,
       "the flow, of a gas"},
      {{"qm [kg/h]", "p2", "kappa", "rho1", "mu", "bore", "diameter"},
       "3600,5e5,1.3,5,1.8e-5,2,4",
       SolveMode::kDifferentialPressure,
       1,
       kAbsentValue,
       0.0508,
       0.1016,
       "the differential pressure, from the downstream tap"},
      {{"qm", "dp", "rho1", "mu", "diameter [mm]", "temperature", "pipe_material"},
       "20,25000,999,1e-3,146.36,10,316",
       SolveMode::kBore,
       20,
       25000,
       kAbsentValue,
       0.14636 * shrink,
       "the bore, with the pipe at flowing temperature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const ColumnMapping mapping = raw_mapping(c.names);
    // Whether rows have to be solved is settled by the header alone, before any row is read.
    ASSERT_TRUE(mapping.solve);
    TableRow row;
    FieldList fields;
    std::string error;
    ASSERT_EQ(read_row(c.line, mapping, row, fields, error), LineKind::kData) << error;
    EXPECT_TRUE(row.raw);
    ASSERT_TRUE(row.solved);
    EXPECT_EQ(row.solve_mode, c.mode);
    // A measured coefficient needs flow, differential pressure and bore together, and one of them
    // is missing in each of these rows.
    EXPECT_FALSE(row.has_measured);
    const auto expect = [](double actual, double expected) {
      if (expected == kAbsentValue) {
        EXPECT_FALSE(is_given(actual)) << actual;
      } else {
        // The tolerance is relative, because the expected values run from about 0.05 for a length
        // to 25000 for a pressure.
        EXPECT_NEAR(actual, expected, 1e-12 * expected);
      }
    };
    expect(row.given.qm, c.qm);
    expect(row.given.dp, c.dp);
    expect(row.given.bore, c.bore_m);
    expect(row.given.diameter, c.diameter_m);
    // Beta needs a bore, so it cannot be checked where the bore is what the solver has to find.
    if (c.mode != SolveMode::kBore) {
      EXPECT_NEAR(row.beta_double, c.bore_m / c.diameter_m, 1e-15);
    }
    if (c.mode != SolveMode::kMassFlow) {
      // Works only where the flow is given. The viscosity is taken from the row, already in SI,
      // and the diameter is the one at flowing temperature. In the second case the result is about
      // 6.96e5.
      EXPECT_NEAR(row.reynolds_double, 4 * c.qm / (3.141592653589793 * row.given.mu * c.diameter_m),
                  1e-9 * row.reynolds_double);
    }
  }
}

TEST(ReadRow, Uncertainties) {
  struct Case {
    // The column name changes from case to case because the unit stands in it: percent if nothing
    // is named, or "[1]" for a fraction.
    const char* u_dp_column;
    const char* line;
    // Expected in percent, so the fraction 0.0025 has to arrive as 0.25.
    double u_dp, u_rho1;
    const char* error;
    const char* why;
  };
  const Case cases[] = {
      {"u_dp", "20,25000,999,1e-3,146.36,0.25,0.1", 0.25, 0.1, "", "in percent"},
      {"u_dp [%]", "20,25000,999,1e-3,146.36,0.25,", 0.25, 0, "", "% named; an empty one is 0"},
      {"u_dp [1]", "20,25000,999,1e-3,146.36,0.0025,0.1", 0.25, 0.1, "",
       "a fraction, named as such"},
      {"u_dp", "20,25000,999,1e-3,146.36,-1,0.1", 0, 0, "u_dp must be 0 or above",
       "a negative uncertainty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The header has no bore, so these are rows to be solved; their uncertainties are read along
    // with the given quantities, from columns 6 and 7.
    const ColumnMapping mapping =
        raw_mapping({"qm", "dp", "rho1", "mu", "diameter [mm]", c.u_dp_column, "u_rho1"});
    TableRow row;
    FieldList fields;
    std::string error;
    const LineKind kind = read_row(c.line, mapping, row, fields, error);
    // An expected message marks a line that must be refused. Its two uncertainties are fillers and
    // are not compared.
    if (*c.error != '\0') {
      EXPECT_EQ(kind, LineKind::kBad);
      EXPECT_EQ(error, c.error);
      continue;
    }
    ASSERT_EQ(kind, LineKind::kData) << error;
    EXPECT_NEAR(row.u_dp, c.u_dp, 1e-15);
    EXPECT_NEAR(row.u_rho1, c.u_rho1, 1e-15);
  }
}

}  // namespace
}  // namespace korvin
