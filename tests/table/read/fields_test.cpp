// The fields of a line by RFC 4180, for every separator, as the writers of
// the field write them.

#include "table/read/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvin {
namespace {

using Fields = std::vector<std::string>;

TEST(SplitFields, Rfc4180) {
  struct Case {
    std::string line;
    Fields fields;
    const char* why;
  };
  const Case cases[] = {
      {"", {""}, "an empty line is one empty field"},
      {"a,b,,c,", {"a", "b", "", "c", ""}, "empty fields, also the last"},
      {" a ,\tb\t", {" a ", "\tb\t"}, "blanks around unquoted fields kept: carried byte for byte"},
      {"\"a,b\",c", {"a,b", "c"}, "a comma inside quotes"},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}, "doubled quotes"},
      {"\"\"\"\"", {"\""}, "a field that is one quote"},
      {"\"\",\"\"", {"", ""}, "quoted empty fields"},
      {"  \" kept \"  ,x", {" kept ", "x"}, "blanks inside quotes kept, outside dropped"},
      {"5\" pipe,x", {"5\" pipe", "x"}, "a quote inside an unquoted field is a character"},
      {"\"a\",", {"a", ""}, "a quoted field, then an empty last one"},
      {"\"a\"\"\",\"b,\"\"c\"", {"a\"", "b,\"c"}, "quotes and commas mixed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FieldList list;
    std::string error;
    ASSERT_TRUE(split_fields(c.line, list, error)) << error;
    EXPECT_EQ(Fields(list.fields.begin(), list.fields.end()), c.fields);
  }
}

TEST(SplitFields, RefusesBrokenQuotes) {
  struct Case {
    std::string line;
    const char* error;
    const char* why;
  };
  const Case cases[] = {
      {"a,\"b",
       "field 2 opens a quote that does not close on its line (a line break inside quotes is not "
       "accepted)",
       "a quoted line break arrives as a quote that does not close"},
      {"\"a\"\"",
       "field 1 opens a quote that does not close on its line (a line break inside quotes is not "
       "accepted)",
       "a doubled quote does not close"},
      {"\"a\" b,c", "field 1 has text after its closing quote", "text after the quote"},
      {"x,\"a\"\"b\"c", "field 2 has text after its closing quote", "text after a later one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FieldList list;
    std::string error;
    EXPECT_FALSE(split_fields(c.line, list, error));
    EXPECT_EQ(error, c.error);
  }
}

// The views stay valid while the unquoted contents grow: a line of many
// quoted fields, each one checked after all were split.
TEST(SplitFields, ManyQuotedFieldsKeepTheirViews) {
  std::string line;
  Fields expected;
  for (int i = 0; i < 500; ++i) {
    const std::string f = "f" + std::to_string(i) + "\"";
    line += (i > 0 ? ",\"" : "\"") + f.substr(0, f.size() - 1) + "\"\"\"";
    expected.push_back(f);
  }
  FieldList list;
  std::string error;
  ASSERT_TRUE(split_fields(line, list, error));
  EXPECT_EQ(Fields(list.fields.begin(), list.fields.end()), expected);
}

Fields split(std::string_view line, Dialect dialect) {
  FieldList split;
  std::string error;
  EXPECT_TRUE(split_fields(line, dialect, split, error)) << error;
  return Fields(split.fields.begin(), split.fields.end());
}

TEST(SplitFieldsOfADialect, KeepsUnquotedFieldsByteForByte) {
  struct Case {
    std::string line;
    char separator;
    Fields fields;
    const char* why;
  };
  const Case cases[] = {
      {"0.35, 4.026 , note ", ',', {"0.35", " 4.026 ", " note "}, "blanks kept in every field"},
      {"a,,", ',', {"a", "", ""}, "empty fields, also the last"},
      {"", ';', {""}, "an empty line is one empty field"},
      {"0,3438;4,026;  P 1 ", ';', {"0,3438", "4,026", "  P 1 "}, "semicolon, decimal commas"},
      {"a|b | c", '|', {"a", "b ", " c"}, "pipe"},
      {"a\t b\t\t", '\t', {"a", " b", "", ""}, "tab: a blank is no separator, empty fields"},
      {"5\" pipe;x", ';', {"5\" pipe", "x"}, "a quote inside an unquoted field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(split(c.line, {c.separator, c.separator == '\t'}), c.fields);
  }
}

TEST(SplitFieldsOfADialect, QuotedFieldsForEachSeparator) {
  struct Case {
    std::string line;
    Dialect dialect;
    Fields fields;
    const char* why;
  };
  const Case cases[] = {
      {" \"a;b\" ;\"x\"\"y\"", {';', false}, {"a;b", "x\"y"}, "R write.csv2: quotes, doubled"},
      {"\"a,b\",c", {',', false}, {"a,b", "c"}, "a comma inside quotes"},
      {"\"a\tb\"\t\"\"\"q\"\"\"", {'\t', true}, {"a\tb", "\"q\""}, "pandas TSV with sep='\\t'"},
      {"\"say \\\"hi\\\"\"\t1", {'\t', true}, {"say \"hi\"", "1"}, "R write.table: \\\" escape"},
      {"\"C:\\dir\"\tx", {'\t', true}, {"C:\\dir", "x"}, "a lone backslash inside quotes"},
      {"\"\t\"\t", {'\t', true}, {"\t", ""}, "a quoted tab, then an empty field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(split(c.line, c.dialect), c.fields);
  }
}

// korvin-table's own TSV and Miller's escape what would break the line.
TEST(SplitFieldsOfADialect, UndoesTabEscapes) {
  struct Case {
    std::string line;
    Fields fields;
    const char* why;
  };
  const Case cases[] = {
      {"a\\tb\tc\\nd", {"a\tb", "c\nd"}, "tab and line feed"},
      {"a\\rb\\\\c", {"a\rb\\c"}, "carriage return and backslash"},
      {"C:\\dir\\x", {"C:\\dir\\x"}, "other backslashes are characters"},
      {"end\\", {"end\\"}, "a backslash that ends the field"},
      {"\\\\t", {"\\t"}, "an escaped backslash before a t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(split(c.line, {'\t', true}), c.fields);
  }
  EXPECT_EQ(split("a\\tb,c", {',', false}), (Fields{"a\\tb", "c"})) << "CSV has no escapes";
}

TEST(SplitFieldsOfADialect, RefusesBrokenQuotes) {
  struct Case {
    std::string line;
    char separator;
    const char* error;
    const char* why;
  };
  const Case cases[] = {
      {"a;\"b", ';',
       "field 2 opens a quote that does not close on its line (a line break inside quotes is not "
       "accepted)",
       "a quoted line break"},
      {"\"a\" b;c", ';', "field 1 has text after its closing quote", "text after the quote"},
      {"\"a\\\"", '\t',
       "field 1 opens a quote that does not close on its line (a line break inside quotes is not "
       "accepted)",
       "an escaped quote does not close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FieldList split;
    std::string error;
    EXPECT_FALSE(split_fields(c.line, {c.separator, c.separator == '\t'}, split, error));
    EXPECT_EQ(error, c.error);
  }
}

// Views into the decoded text stay valid while it grows.
TEST(SplitFieldsOfADialect, ManyDecodedFieldsKeepTheirViews) {
  std::string line;
  Fields expected;
  for (int i = 0; i < 400; ++i) {
    if (i > 0) line += '\t';
    if (i % 2 == 0) {
      line += "\"q" + std::to_string(i) + "\"\"\"";
      expected.push_back("q" + std::to_string(i) + "\"");
    } else {
      line += "e\\t" + std::to_string(i);
      expected.push_back("e\t" + std::to_string(i));
    }
  }
  EXPECT_EQ(split(line, {'\t', true}), expected);
}

// Plain lines are cut sixteen bytes at a time, their last bytes as the end
// of a chunk that overlaps the one before (or one by one in a line shorter
// than a chunk): separators at every place around those steps.
TEST(SplitFieldsOfADialect, SeparatorsAtEveryPlaceAroundTheSteps) {
  for (const char separator : {',', ';', '\t', '|'}) {
    for (std::size_t first = 0; first <= 34; ++first) {
      for (std::size_t second : {0u, 1u, 15u, 16u, 17u}) {
        for (std::size_t third : {0u, 1u, 2u, 14u, 15u, 16u, 17u, 31u, 32u, 33u}) {
          SCOPED_TRACE(testing::Message() << "separator " << int{separator} << ", fields of "
                                          << first << ", " << second << ", " << third);
          const Fields fields = {std::string(first, 'a'), std::string(second, 'b'),
                                 std::string(third, 'c')};
          const std::string line = fields[0] + separator + fields[1] + separator + fields[2];
          EXPECT_EQ(split(line, {separator, separator == '\t'}), fields);
        }
      }
    }
  }
}

// The separators of a line are gathered 64 bytes at a time: in long lines,
// a separator, a quote and a byte from 0x80 at every place around the ends
// of those windows.
TEST(SplitFieldsOfADialect, LongLinesAcrossTheWindows) {
  for (std::size_t length : {63u, 64u, 65u, 79u, 80u, 81u, 127u, 128u, 129u, 140u}) {
    for (std::size_t at = 0; at < length; ++at) {
      SCOPED_TRACE(testing::Message() << "at " << at << " of " << length);
      std::string line(length, 'a');
      line[at] = ',';
      EXPECT_EQ(split(line, {',', false}),
                (Fields{std::string(at, 'a'), std::string(length - at - 1, 'a')}));
      line[at] = '"';
      FieldList list;
      EXPECT_FALSE(split_plain_ascii(line, {',', false}, list)) << "a quote";
      line[at] = '\xE9';
      EXPECT_FALSE(split_plain_ascii(line, {',', false}, list)) << "a byte from 0x80";
      EXPECT_EQ(split(line, {',', false}), Fields{line}) << "kept by split_fields";
    }
  }
}

// A quote (or, with escapes, a backslash) anywhere in the line sends it to
// the full reading: a separator inside quotes, or an escape, placed at every
// place around the steps, is never cut as a plain field.
TEST(SplitFieldsOfADialect, QuotesAndEscapesFoundAtEveryPlace) {
  struct Case {
    std::string field;  // as written
    Dialect dialect;
    std::string read;  // as read
    const char* why;
  };
  const Case cases[] = {
      {"\"x,y\"", {',', false}, "x,y", "a comma inside quotes"},
      {"\"\"", {',', false}, "", "an empty quoted field"},
      {"\"x\ty\"", {'\t', true}, "x\ty", "a tab inside quotes"},
      {"x\\ty", {'\t', true}, "x\ty", "an escaped tab"},
      {"\\\\", {'\t', true}, "\\", "an escaped backslash"},
  };
  for (const Case& c : cases) {
    for (std::size_t before = 0; before <= 34; ++before) {
      for (std::size_t after : {0u, 1u, 13u, 14u, 15u, 16u, 17u, 30u}) {
        SCOPED_TRACE(testing::Message() << c.why << ", after " << before << ", before " << after);
        const char sep = c.dialect.separator;
        const std::string line =
            std::string(before, 'a') + sep + c.field + sep + std::string(after, 'z');
        EXPECT_EQ(split(line, c.dialect),
                  (Fields{std::string(before, 'a'), c.read, std::string(after, 'z')}));
      }
    }
  }
}

// The one pass for plain ASCII lines: it gives what split_fields gives, and
// refuses every line with a quote, an escape, a NUL or a byte from 0x80,
// wherever it stands around the sixteen-byte steps.
TEST(SplitPlainAscii, SplitsPlainLinesAndRefusesTheOthers) {
  struct Case {
    std::string bytes;  // put at each place of a plain line
    Dialect dialect;
    bool plain;
    const char* why;
  };
  const Case cases[] = {
      {"x", {',', false}, true, "an ordinary byte"},
      {"\\", {',', false}, true, "a backslash in CSV, which has no escapes"},
      {"\"", {',', false}, false, "a quote"},
      {"\\", {'\t', true}, false, "a backslash where it may escape"},
      {std::string(1, '\0'), {',', false}, false, "NUL"},
      {"\x80", {',', false}, false, "0x80"},
      {"\xC3\xA9", {';', false}, false, "a good sequence"},
      {"\xFF", {'|', false}, false, "0xFF"},
  };
  for (const Case& c : cases) {
    for (std::size_t length : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 40u}) {
      for (std::size_t at = 0; at < length; ++at) {
        SCOPED_TRACE(testing::Message() << c.why << " at " << at << " of " << length);
        std::string line;
        for (std::size_t i = 0; i < length; ++i) line += i % 5 == 4 ? c.dialect.separator : 'a';
        line.replace(at, 1, c.bytes);
        FieldList plain;
        plain.unquoted = "left from a line before";
        const bool taken = split_plain_ascii(line, c.dialect, plain);
        EXPECT_EQ(taken, c.plain);
        if (!taken) continue;
        EXPECT_EQ(Fields(plain.fields.begin(), plain.fields.end()), split(line, c.dialect));
        EXPECT_EQ(plain.unquoted, "");
      }
    }
  }
}

}  // namespace
}  // namespace korvin
