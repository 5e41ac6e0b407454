// The reader's small text helpers: blanks are space and tab alone, case is
// ASCII's alone.

#include "table/read/text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace korvin {
namespace {

// A test such as "not above the space" would pass the plain rows and still be wrong: it would also
// drop CR, LF, vertical tab and form feed, and, where char is signed, the bytes of UTF-8, which
// are negative there.
TEST(Trim, BlanksAreSpaceAndTabOnly) {
  struct Case {
    // trimmed_end is the text with its leading blanks kept, as trim_end touches the end alone.
    std::string_view text, trimmed, trimmed_end;
    const char* why;
  };
  const Case cases[] = {
      {"", "", "", "empty"},
      {" \t ", "", "", "blanks only"},
      {" \tRe_D\t ", "Re_D", " \tRe_D", "both ends"},
      {"  0.5", "0.5", "  0.5", "the start only"},
      {"0.5\t", "0.5", "0.5", "the end only"},
      {"0.5", "0.5", "0.5", "no blank: as it is"},
      {"x", "x", "x", "one byte"},
      {" ", "", "", "one blank"},
      {"\xc3\xa9", "\xc3\xa9", "\xc3\xa9", "bytes of UTF-8 at both ends"},
      {"\t\xc3\xa9 ", "\xc3\xa9", "\t\xc3\xa9", "and blanks around them"},
      {"a b", "a b", "a b", "a blank inside stays"},
      {"\r1\n", "\r1\n", "\r1\n", "CR and LF are no blanks"},
      {"\v1\f", "\v1\f", "\v1\f", "nor are vertical tab and form feed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(trim(c.text), c.trimmed);
    EXPECT_EQ(trim_end(c.text), c.trimmed_end);
  }
  // The result is an index into the whole text, not a count of blanks: from 3 the last blank is
  // passed and 4, the size, comes back. An empty text gives 0.
  EXPECT_EQ(skip_blanks("  x ", 0), 2u);
  EXPECT_EQ(skip_blanks("  x ", 3), 4u) << "to the end";
  EXPECT_EQ(skip_blanks("", 0), 0u);
}

// Messages show printable ASCII only, whatever a header or field holds.
TEST(Printable, OtherBytesAsQuestionMarksAndLongTextCut) {
  // most limits the bytes taken from the text, and the dots come on top: "abcdef" with 3 is shown
  // in six characters. The degree sign stands in a literal of its own because C is a hex digit and
  // would otherwise join the escape before it.
  struct Case {
    std::string_view text;
    std::size_t most;
    std::string_view shown;
    const char* why;
  };
  const Case cases[] = {
      {"kg/h", 40, "kg/h", "printable text as it is"},
      {"\xc2\xb0"
       "C",
       40, "??C", "UTF-8: one mark per byte"},
      {"a\tb\x7f", 40, "a?b?", "tab and DEL"},
      {"abcdef", 3, "abc...", "cut"},
      {"abc", 3, "abc", "not cut at its length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(printable(c.text, c.most), c.shown);
  }
}

// Lowering by setting bit 0x20 without first checking for a letter would fail here: it turns '['
// (0x5B) into '{' (0x7B), and the byte 0x89 into 0xA9, the second byte of another UTF-8 letter.
TEST(SameIgnoringCase, AsciiLettersOnly) {
  struct Case {
    std::string_view text, lower;
    bool same;
    const char* why;
  };
  const Case cases[] = {
      {"NaN", "nan", true, "mixed case"},
      {"N/A", "n/a", true, "a character that is no letter"},
      {"nan ", "nan", false, "another length"},
      {"nbn", "nan", false, "another letter"},
      {"\xC3\x89", "\xC3\xA9", false, "no case beyond ASCII"},
      {"[", "{", false, "'[' is not '{' lowered"},
      {"", "", true, "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(same_ignoring_case(c.text, c.lower), c.same);
  }
}

}  // namespace
// Blanks, hyphens and underscores form one class, and a run of them becomes a single underscore
// between two kept characters. At either end the run vanishes, so "_beta_" and "beta" fold to the
// same name, as do "Re-D" and "re_d".
TEST(FoldedName, CaseAndSeparatorsAlike) {
  struct Case {
    std::string_view name, folded;
    const char* why;
  };
  const Case cases[] = {
      {" Re-D ", "re_d", "the ends trimmed, a hyphen as an underscore"},
      {"Carbon \t Steel", "carbon_steel", "a run of blanks is one"},
      {"pipe_-_diameter", "pipe_diameter", "a mixed run is one"},
      {"_beta_", "beta", "no separator at either end"},
      {"d/D", "d/d", "other characters kept, lowered"},
      {"\xCE\x92", "\xCE\x92", "no case beyond ASCII"},
      {"", "", "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(folded_name(c.name), c.folded);
  }
}

}  // namespace korvin
