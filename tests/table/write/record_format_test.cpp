// Records of named cells in CSV, TSV and JSON Lines, and the names of the
// formats.

#include "table/write/record_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace korvin {
namespace {

// Checks records byte for byte: names and cells are built side by side, written in one or more
// formats, and the whole string is compared, closing newline included. This helper writes one
// record straight from the names, while the layout test builds a RecordLayout per format and
// writes several rows through it. The cells go in as a bare pointer without a count, so the names
// decide how many are read and both vectors need the same length. Strings used for a second write
// are cleared first.
std::string record(OutputFormat format, const std::vector<std::string>& names,
                   const std::vector<OutputCell>& cells) {
  std::string out;
  write_record(format, names, cells.data(), out);
  return out;
}

// One text through each format.
TEST(WriteRecord, TextsInEachFormat) {
  struct Case {
    std::string text;
    const char* csv;
    const char* tsv;
    const char* json;
    const char* why;
  };
  // The expected texts are the bare value; the loop adds the newline and, for JSON, the key and
  // braces. A format escapes only what matters to its own syntax: 5" pipe is quoted with its quote
  // doubled in CSV, unchanged in TSV, and gets a backslash in JSON.
  const Case cases[] = {
      {"A1", "A1", "A1", "\"A1\"", "plain"},
      {"", "", "", "\"\"", "empty"},
      {"a,b", "\"a,b\"", "a,b", "\"a,b\"", "a comma"},
      {"5\" pipe", "\"5\"\" pipe\"", "5\" pipe", "\"5\\\" pipe\"", "a quote"},
      {" lead", "\" lead\"", " lead", "\" lead\"", "a blank that a reader would trim"},
      {"a\tb", "a\tb", "a\\tb", "\"a\\tb\"", "a tab"},
      {"a\nb\rc", "\"a\nb\rc\"", "a\\nb\\rc", "\"a\\nb\\rc\"", "line breaks"},
      {"c:\\x", "c:\\x", "c:\\\\x", "\"c:\\\\x\"", "a backslash"},
      {"\x01\x1F\x7F", "\x01\x1F\x7F", "\x01\x1F\x7F", "\"\\u0001\\u001f\x7F\"",
       "control characters"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC",
       "\"caf\xC3\xA9 \xE2\x82\xAC\"", "UTF-8 kept as it is"},
      {"a\xE9z\xC3", "a\xE9z\xC3", "a\xE9z\xC3", "\"a\xEF\xBF\xBDz\xEF\xBF\xBD\"",
       "bytes that are no UTF-8: as they are in CSV and TSV, U+FFFD in JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::vector<std::string> names = {"id"};
    const std::vector<OutputCell> cells = {text_cell(c.text)};
    EXPECT_EQ(record(OutputFormat::kCsv, names, cells), std::string(c.csv) + "\n");
    EXPECT_EQ(record(OutputFormat::kTsv, names, cells), std::string(c.tsv) + "\n");
    EXPECT_EQ(record(OutputFormat::kJsonLines, names, cells),
              "{\"id\":" + std::string(c.json) + "}\n");
  }
}

TEST(WriteRecord, NumbersEmptyCellsAndNames) {
  const std::vector<std::string> names = {"single", "empty", "code", "double",
                                          "inf",    "nan",   "x\"y"};
  // Digits 2 and exponent 5 state the same value as 2e5f, so 2e+05 is right whichever of them the
  // writer starts from.
  OutputCell known = single_cell(true, 2e5f);
  known.digits = 2;
  known.exponent = 5;
  OutputCell real;
  real.kind = CellKind::kDouble;
  real.real = 0.1;
  // One cell per name, in the same order. A false first argument leaves the cell empty in spite of
  // its 1.0f. JSON has no notation for infinity or NaN, so they come out like a missing value;
  // minus zero keeps its sign.
  const std::vector<OutputCell> cells = {
      known,
      single_cell(false, 1.0f),
      code_cell(-105),
      real,
      single_cell(true, std::numeric_limits<float>::infinity()),
      single_cell(true, std::nanf("")),
      single_cell(true, -0.0f),
  };
  EXPECT_EQ(record(OutputFormat::kCsv, names, cells), "2e+05,,-105,0.1,,,-0\n");
  EXPECT_EQ(record(OutputFormat::kTsv, names, cells), "2e+05\t\t-105\t0.1\t\t\t-0\n");
  EXPECT_EQ(record(OutputFormat::kJsonLines, names, cells),
            "{\"single\":2e+05,\"empty\":null,\"code\":-105,\"double\":0.1,\"inf\":null,"
            "\"nan\":null,\"x\\\"y\":-0}\n");
  std::string header;
  write_header_line(OutputFormat::kCsv, names, header);
  EXPECT_EQ(header, "single,empty,code,double,inf,nan,\"x\"\"y\"\n");
  header.clear();
  write_header_line(OutputFormat::kJsonLines, names, header);
  EXPECT_EQ(header, "") << "JSON Lines has no header line";
}

// Many long texts in one record: the stack buffer of the numbers is flushed
// around them in the right order.
TEST(WriteRecord, LongRecordsKeepTheirOrder) {
  std::vector<std::string> names;
  std::vector<OutputCell> cells;
  std::string expected;
  const std::string long_text(300, 'x');
  // Every third cell is a 300-character text and the two after it are short codes, so numbers are
  // pending each time a long text arrives.
  for (int i = 0; i < 60; ++i) {
    names.push_back("n" + std::to_string(i));
    cells.push_back(i % 3 == 0 ? text_cell(long_text) : code_cell(i));
    expected += (i > 0 ? "," : "") + (i % 3 == 0 ? long_text : std::to_string(i));
  }
  EXPECT_EQ(record(OutputFormat::kCsv, names, cells), expected + "\n");
}

// A layout made once writes every row: keys around the length of a stored
// piece (a start of 32 bytes is one, of 33 appended), a key that needs
// escaping, and enough fields to fill the stack buffer more than once.
TEST(RecordLayout, WritesEveryRowWithItsKeys) {
  // Quotes and colon add three bytes to a name and the leading comma a fourth: 30 + 3 = 33, 28 + 4
  // = 32, 29 + 4 = 33.
  const std::string first(30, 'f');  // "fff...": is 33 bytes
  const std::string fits(28, 'k');   // ,"kkk...": is 32
  const std::string over(29, 'm');   // ,"mmm...": is 33
  std::vector<std::string> names = {first, fits, over, "x\"y"};
  std::string keys[] = {
      "\"" + first + "\":", ",\"" + fits + "\":", ",\"" + over + "\":", ",\"x\\\"y\":"};
  for (int i = 0; i < 80; ++i) names.push_back("n" + std::to_string(i));
  const RecordLayout json(RecordStyle{OutputFormat::kJsonLines, {}}, names);
  const RecordLayout csv(RecordStyle{OutputFormat::kCsv, {}}, names);
  for (const long long base : {7LL, -123456789LL}) {
    SCOPED_TRACE(base);
    std::vector<OutputCell> cells;
    std::string want_json = "{";
    std::string want_csv;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Indexes 1, 6, 11 and so on are empty. With base 7 the CSV row starts 7,,9,10,11,12,,14 and
      // JSON has null in the gaps.
      const bool empty = i % 5 == 1;
      cells.push_back(empty ? single_cell(false, 0) : code_cell(base + static_cast<long long>(i)));
      const std::string value = empty ? "" : std::to_string(base + static_cast<long long>(i));
      want_json += (i < 4 ? keys[i] : ",\"" + names[i] + "\":") + (empty ? "null" : value);
      want_csv += (i > 0 ? "," : "") + value;
    }
    std::string out;
    write_record(json, cells.data(), out);
    EXPECT_EQ(out, want_json + "}\n");
    out.clear();
    write_record(csv, cells.data(), out);
    EXPECT_EQ(out, want_csv + "\n");
  }
  // Without names no cell is read, so a null pointer is allowed here.
  std::string out;
  write_record(RecordLayout(RecordStyle{OutputFormat::kJsonLines, {}}, {}), nullptr, out);
  EXPECT_EQ(out, "{}\n") << "no field at all";
}

// Names must match whole and in lower case. After a failed parse f must still hold the CSV of the
// last success.
TEST(ParseOutputFormat, Names) {
  OutputFormat f = OutputFormat::kCsv;
  EXPECT_TRUE(parse_output_format("jsonl", f));
  EXPECT_EQ(f, OutputFormat::kJsonLines);
  EXPECT_TRUE(parse_output_format("tsv", f));
  EXPECT_EQ(f, OutputFormat::kTsv);
  EXPECT_TRUE(parse_output_format("csv", f));
  EXPECT_EQ(f, OutputFormat::kCsv);
  for (const char* bad : {"", "CSV", "json", "jsonl "}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_output_format(bad, f));
    EXPECT_EQ(f, OutputFormat::kCsv);
  }
}

}  // namespace
}  // namespace korvin
