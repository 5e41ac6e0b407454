// The reading parts of korvin-table below the row: fields, the header's
// column mapping, the check of the start of the input, UTF-8 sequences.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/fields.h"
#include "table/input_check.h"
#include "table/layout.h"
#include "table/utf8.h"

namespace {

using Fields = std::vector<std::string>;

// A line of n separators outside quotes has n + 1 fields, so "a,b,,c," gives five and an empty
// line gives one.
TEST(SplitFields, Rfc4180) {
  struct Case {
    std::string line;
    Fields fields;
    const char* why;
  };
  // A quote opens a quoted field only as its first character after blanks; later in an unquoted
  // field it is plain text, as in 5" pipe. Inside quotes two quotes stand for one, which is why
  // four quotes in a row make a field of a single quote.
  const Case cases[] = {
      {"", {""}, "an empty line is one empty field"},
      {"a,b,,c,", {"a", "b", "", "c", ""}, "empty fields, also the last"},
      {" a ,\tb\t", {"a", "b"}, "blanks around unquoted fields dropped"},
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
    // The fields are views, so they are copied into strings for the comparison while the line and
    // the list both still exist.
    EXPECT_EQ(Fields(list.fields.begin(), list.fields.end()), c.fields);
  }
}

// Fields are numbered from 1 in the messages. Only blanks may stand between a closing quote and
// the next comma. In "a"" the last two quotes are one doubled quote, so the field is still open
// when the line ends.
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
    // The expected content ends in a quote, such as f7", so that each field needs its quotes
    // undone and cannot simply be a view into the line.
    const std::string f = "f" + std::to_string(i) + "\"";
    // The field f7" is written as "f7""": an opening quote, the text, a doubled quote and the
    // closing one.
    line += (i > 0 ? ",\"" : "\"") + f.substr(0, f.size() - 1) + "\"\"\"";
    expected.push_back(f);
  }
  FieldList list;
  std::string error;
  ASSERT_TRUE(split_fields(line, list, error));
  // Comparing only after the whole line was split matters: a store that moved its text as it grew
  // would spoil the views of the earlier fields, which a check after each field would not notice.
  EXPECT_EQ(Fields(list.fields.begin(), list.fields.end()), expected);
}

TEST(ReadHeader, NamesInAnyOrderAndCase) {
  struct Case {
    std::vector<std::string_view> names;
    // Positions in the header, counted from 0; kNoColumn marks a measured column that is absent,
    // which is allowed for that one alone.
    std::size_t beta, diameter, reynolds, measured;
    bool mm;
    // Columns that match no known name, in header order; carried_names runs in step with it.
    std::vector<std::size_t> carried;
    std::vector<std::string> carried_names;
    const char* why;
  };
  // Names are matched after trimming and without regard to case: " Re_D ", "B", "D", "Cd" put
  // reynolds at 0, beta at 1, diameter at 2 and measured at 3. An empty name is no error and is
  // carried under its empty name.
  const Case cases[] = {
      {{"beta", "diameter", "reynolds", "measured"}, 0, 1, 2, 3, false, {}, {}, "the plain names"},
      {{"diameter", "beta", "reynolds"},
       1,
       0,
       2,
       kNoColumn,
       false,
       {},
       {},
       "another order, no measured Cd"},
      {{" Re_D ", "B", "D", "Cd"}, 1, 2, 0, 3, false, {}, {}, "short names, capitals, blanks"},
      {{"id", "R", "d", "b", "when"},
       3,
       2,
       1,
       kNoColumn,
       false,
       {0, 4},
       {"id", "when"},
       "carried columns around them"},
      {{"", "BETA", "Diameter_MM", "RE", "Measured_Cd"},
       1,
       2,
       3,
       4,
       true,
       {0},
       {""},
       "millimetres, R's row names column"},
      {{"beta", "diameter_in", "reynolds", "m", " Note "},
       0,
       1,
       2,
       3,
       false,
       {4},
       {"Note"},
       "inches named, carried name trimmed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TableLayout layout;
    // Set before the header is read, to a value that the check at the end of the loop must find
    // again.
    layout.format = OutputFormat::kTsv;
    std::string error;
    ASSERT_TRUE(read_header(c.names, layout, error)) << error;
    EXPECT_TRUE(layout.header);
    // Counts the carried columns too, not just those that were mapped.
    EXPECT_EQ(layout.field_count, c.names.size());
    EXPECT_EQ(layout.column[kBetaField], c.beta);
    EXPECT_EQ(layout.column[kDiameterField], c.diameter);
    EXPECT_EQ(layout.column[kReynoldsField], c.reynolds);
    EXPECT_EQ(layout.column[kMeasuredField], c.measured);
    EXPECT_EQ(layout.diameter_mm, c.mm);
    EXPECT_EQ(layout.carried, c.carried);
    EXPECT_EQ(layout.carried_names, c.carried_names);
    EXPECT_EQ(layout.format, OutputFormat::kTsv) << "the format is the user's, not the header's";
  }
}

// The unit the user chose holds unless the header names one.
TEST(ReadHeader, UnitOfTheDiameter) {
  struct Case {
    std::string_view diameter;
    bool chosen_mm;
    bool mm;
    const char* why;
  };
  const Case cases[] = {
      {"diameter", false, false, "inches by default"},
      {"D", true, true, "a plain name keeps millimetres chosen"},
      {"diameter_mm", false, true, "the header says millimetres"},
      {"Diameter_In", true, false, "the header says inches"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TableLayout layout;
    // The choice must be in the layout before read_header runs, which overrides it only for a name
    // ending in _mm or _in. So "D" keeps a chosen true, and "Diameter_In" turns it to false.
    layout.diameter_mm = c.chosen_mm;
    std::string error;
    ASSERT_TRUE(read_header({"beta", c.diameter, "reynolds"}, layout, error)) << error;
    EXPECT_EQ(layout.diameter_mm, c.mm);
  }
}

// Missing columns are reported together in one message, so a user need not mend them one at a
// time. Column numbers in messages count from 1, unlike those in the layout. Two names for one
// column are refused even when they differ in unit, as with d and diameter_mm, because neither can
// be preferred.
TEST(ReadHeader, RefusesWhatCannotBeMapped) {
  struct Case {
    std::vector<std::string_view> names;
    const char* error;
    const char* why;
  };
  const Case cases[] = {
      {{"beta", "diameter"},
       "the header has no column for reynolds (it needs beta, diameter and reynolds; measured is "
       "optional)",
       "no reynolds"},
      {{"measured", "id"},
       "the header has no column for beta, diameter, reynolds (it needs beta, diameter and "
       "reynolds; measured is optional)",
       "all three missing, all named"},
      {{"beta", "d", "diameter_mm", "r"},
       "the header names diameter twice (columns 2 and 3)",
       "inches and millimetres both"},
      {{"cd", "beta", "d", "r", "measured"},
       "the header names measured twice (columns 1 and 5)",
       "two measured columns"},
      {{"diameter (in)", "beta", "reynolds"},
       "the header has no column for diameter (it needs beta, diameter and reynolds; measured is "
       "optional)",
       "a name that is no alias is carried, not guessed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TableLayout layout;
    std::string error;
    EXPECT_FALSE(read_header(c.names, layout, error));
    EXPECT_EQ(error, c.error);
    // The layout starts with header false, so true here would mean that a failed read had already
    // marked it as read.
    EXPECT_FALSE(layout.header) << "a refused header leaves the layout alone";
  }
}

TEST(CheckInputStart, TextIsTakenAndOthersRefused) {
  // The lengths are given because a string built from a bare literal would stop at its first NUL
  // byte.
  const std::string marked_le = std::string("\xFF\xFE", 2) + std::string("b\0e\0t\0a\0", 8);
  // Its first two bytes, FF FE, are also the UTF-16LE mark, so the longer mark has to be looked
  // for first.
  const std::string utf32 = std::string("\xFF\xFE\0\0", 4) + std::string("b\0\0\0", 4);
  // Without a mark, the NUL after each ASCII character is what gives UTF-16 away; the binary case
  // below holds NULs in no such pattern.
  const std::string unmarked_le = std::string("b\0e\0t\0a\0,\0d\0", 12);
  struct Case {
    std::string start;
    // Tells whether start is the entire input. Only when it is not may a sequence be unfinished at
    // the end, as its other bytes may still come.
    bool whole;
    bool text;
    // Bytes to pass over before the text: 3 for the UTF-8 mark, else 0.
    std::size_t skip;
    const char* error_start;
    const char* why;
  };
  const Case cases[] = {
      {"beta,diameter\n0.35,4\n", true, true, 0, "", "ASCII"},
      {"\xEF\xBB\xBF"
       "beta\n",
       true, true, 3, "", "a UTF-8 mark is skipped"},
      {"id\n\xC3\xA9t\xC3\xA9,\xE2\x82\xAC\n", true, true, 0, "", "UTF-8 beyond ASCII"},
      {"", true, true, 0, "", "nothing at all"},
      {"abc\xE2\x82", false, true, 0, "", "a sequence cut at the end of a longer input"},
      {"abc\xE2\x82", true, false, 0, "the input is not UTF-8 text (line 1 holds the byte 0xE2)",
       "a sequence cut at the end of the input"},
      {marked_le, true, false, 0, "the input is UTF-16 text", "UTF-16LE with a mark"},
      {"\xFE\xFF", true, false, 0, "the input is UTF-16 text", "a UTF-16BE mark alone"},
      {utf32, true, false, 0, "the input is UTF-32 text", "UTF-32LE, not taken for UTF-16"},
      {unmarked_le, true, false, 0, "the input is UTF-16 text", "UTF-16LE without a mark"},
      {std::string("x,1\n\0\0\x01\x02\xFF", 9), true, false, 0,
       "the input is not text (it holds NUL bytes)", "binary"},
      {"a\r\nb\rc\nd\xE9", true, false, 0,
       "the input is not UTF-8 text (line 4 holds the byte 0xE9)",
       "Latin-1, its line counted as the reader counts"},
      {"\xC0\xAF", true, false, 0, "the input is not UTF-8 text", "an overlong form"},
      {"\xED\xA0\x80", true, false, 0, "the input is not UTF-8 text", "a surrogate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A value no case expects, so accepted text without a mark must have skip set to 0 and not
    // just left alone.
    std::size_t skip = 99;
    std::string error;
    EXPECT_EQ(check_input_start(c.start, c.whole, skip, error), c.text);
    if (c.text) {
      EXPECT_EQ(skip, c.skip);
      EXPECT_EQ(error, "");
    } else {
      // Searching backwards from position 0 can match only at the start, so this compares the
      // beginning of the message and leaves its remainder free.
      EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << error;
    }
  }
}

// Length and truncated are checked together because 0 alone is ambiguous: it stands for a broken
// sequence as well as for one that merely ends too soon.
TEST(Utf8Sequence, Rfc3629) {
  struct Case {
    std::string text;
    std::size_t length;
    bool truncated;
    const char* why;
  };
  // The limits come from the values encoded: C1 BF would be 0x7F, which is one byte in ASCII; ED
  // A0 80 would be U+D800, the first surrogate; F4 90 80 80 would be 0x110000, one past the last
  // code point. Judging by the lead byte alone would let the last two through, so the second byte
  // has to be checked against it.
  const Case cases[] = {
      {"a", 1, false, "ASCII"},
      {"\x7F", 1, false, "DEL is ASCII"},
      {"\xC2\x80", 2, false, "the first two-byte value"},
      {"\xDF\xBF", 2, false, "the last two-byte value"},
      {"\xC1\xBF", 0, false, "overlong two-byte form"},
      {"\xE0\xA0\x80", 3, false, "the first three-byte value"},
      {"\xE0\x9F\xBF", 0, false, "overlong three-byte form"},
      {"\xED\x9F\xBF", 3, false, "just below the surrogates"},
      {"\xED\xA0\x80", 0, false, "a surrogate"},
      {"\xEF\xBF\xBF", 3, false, "U+FFFF"},
      {"\xF0\x90\x80\x80", 4, false, "the first four-byte value"},
      {"\xF0\x8F\xBF\xBF", 0, false, "overlong four-byte form"},
      {"\xF4\x8F\xBF\xBF", 4, false, "U+10FFFF"},
      {"\xF4\x90\x80\x80", 0, false, "above U+10FFFF"},
      {"\xF5\x80\x80\x80", 0, false, "no such lead byte"},
      {"\x80", 0, false, "a continuation byte alone"},
      {"\xE2\x82", 0, true, "cut short"},
      {"\xE2\x28\xA1", 0, false, "a bad second byte is no cut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Utf8Sequence seq = utf8_sequence(c.text);
    EXPECT_EQ(seq.length, c.length);
    EXPECT_EQ(seq.truncated, c.truncated);
  }
}

}  // namespace
