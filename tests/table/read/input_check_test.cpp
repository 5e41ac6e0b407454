// The check of the start of the input: UTF-8 and ASCII taken, other
// encodings and binary refused.

#include "table/read/input_check.h"

#include <gtest/gtest.h>

#include <string>

namespace korvin {
namespace {

TEST(CheckInputStart, TextIsTakenAndOthersRefused) {
  const std::string marked_le = std::string("\xFF\xFE", 2) + std::string("b\0e\0t\0a\0", 8);
  const std::string utf32 = std::string("\xFF\xFE\0\0", 4) + std::string("b\0\0\0", 4);
  const std::string unmarked_le = std::string("b\0e\0t\0a\0,\0d\0", 12);
  struct Case {
    std::string start;
    bool whole;
    bool text;
    std::size_t skip;
    const char* error_start;  // "": the refusal of a byte that is no UTF-8
    std::size_t bad_byte;
    const char* why;
  };
  const Case cases[] = {
      {"beta,diameter\n0.35,4\n", true, true, 0, "", kNoBadByte, "ASCII"},
      {"\xEF\xBB\xBF"
       "beta\n",
       true, true, 3, "", kNoBadByte, "a UTF-8 mark is skipped"},
      {"id\n\xC3\xA9t\xC3\xA9,\xE2\x82\xAC\n", true, true, 0, "", kNoBadByte, "UTF-8 beyond ASCII"},
      {"", true, true, 0, "", kNoBadByte, "nothing at all"},
      {"abc\xE2\x82", false, true, 0, "", kNoBadByte,
       "a sequence cut at the end of a longer input"},
      {"abc\xE2\x82", true, false, 0, "", 3, "a sequence cut at the end of the input"},
      {marked_le, true, false, 0, "the input is UTF-16 text", kNoBadByte, "UTF-16LE with a mark"},
      {"\xFE\xFF", true, false, 0, "the input is UTF-16 text", kNoBadByte, "a UTF-16BE mark alone"},
      {utf32, true, false, 0, "the input is UTF-32 text", kNoBadByte,
       "UTF-32LE, not taken for UTF-16"},
      {unmarked_le, true, false, 0, "the input is UTF-16 text", kNoBadByte,
       "UTF-16LE without a mark"},
      {std::string("x,1\n\0\0\x01\x02\xFF", 9), true, false, 0,
       "the input is not text (it holds NUL bytes)", kNoBadByte, "binary"},
      {"a\r\nb\rc\nd\xE9", true, false, 0, "", 8,
       "Latin-1, at its offset: the run counts its line"},
      {"\xC0\xAF", true, false, 0, "", 0, "an overlong form"},
      {"\xEF\xBB\xBF"
       "a\xE9",
       true, false, 3, "", 4, "the offset counts the mark"},
      {"\xED\xA0\x80", true, false, 0, "", 0, "a surrogate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const InputCheck check = check_input_start(c.start, c.whole);
    EXPECT_EQ(check.text, c.text);
    EXPECT_EQ(check.bad_byte, c.bad_byte);
    if (c.text) {
      EXPECT_EQ(check.skip, c.skip);
      EXPECT_EQ(check.error, "");
    } else {
      EXPECT_EQ(check.error.rfind(c.error_start, 0), 0u) << check.error;
      EXPECT_EQ(check.error.empty(), c.bad_byte != kNoBadByte) << check.error;
    }
  }
}

// The refusal names the line and the byte, with a hint to convert the file.
TEST(CheckInputStart, ByteThatIsNoUtf8) {
  EXPECT_EQ(not_utf8_error(4, 0xE9),
            "the input is not UTF-8 text (line 4 holds the byte 0xE9); korvin-table reads UTF-8 "
            "or ASCII text (convert it first, e.g. iconv -f WINDOWS-1252 -t UTF-8)");
}

// Past the start every line is checked on its own, ASCII many bytes at a
// time: the first bad byte is found wherever it stands among them.
TEST(FindBadByte, EveryLine) {
  struct Case {
    std::string line;
    std::size_t bad;
    const char* why;
  };
  const std::string ascii = "0.35,4.026,200000,plain text";
  const Case cases[] = {
      {"", kNoBadByte, "empty"},
      {ascii, kNoBadByte, "ASCII"},
      {ascii + ",caf\xC3\xA9,\xE2\x82\xAC,\xF0\x9F\x98\x80", kNoBadByte, "2, 3 and 4 bytes"},
      {"\xE9", 0, "Latin-1 at the start"},
      {ascii + "\xE9", ascii.size(), "at the end of the words"},
      {"0123456\xE9"
       "89",
       7, "last byte of a word"},
      {"01234567\xE9", 8, "first byte after a word"},
      {"01234567890\xC3", 11, "a sequence cut by the line's end"},
      {"0123456789\xC0\x80", 10, "overlong"},
      {"0123456789\xED\xA0\x80", 10, "a surrogate"},
      {std::string("01234\0"
                   "6789",
                   10),
       5, "a NUL byte"},
      {"caf\xC3\xA9 caf\xC3\xA9 \xFF", 12, "after valid sequences"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(find_bad_byte(c.line), c.bad);
  }
  EXPECT_EQ(bad_line_error("ab\xE9", 2),
            "the line is not UTF-8 text (the byte 0xE9 at byte 3 of the line); korvin-table reads "
            "UTF-8 or ASCII text (convert it first, e.g. iconv -f WINDOWS-1252 -t UTF-8)");
}

// ASCII is passed over sixteen bytes at a time, the last bytes as the end of
// a chunk that overlaps the one before: a bad byte, a NUL and a good
// sequence at every place of lines around those steps.
TEST(FindBadByte, AtEveryPlaceAroundTheSteps) {
  struct Case {
    std::string bytes;
    bool bad;
    const char* why;
  };
  const Case cases[] = {
      {"\xE9", true, "Latin-1"},
      {std::string(1, '\0'), true, "NUL"},
      {"\x80", true, "a lone continuation byte"},
      {"\xC3\xA9", false, "a 2-byte sequence"},
      {"\xF0\x9F\x98\x80", false, "a 4-byte sequence"},
  };
  for (const Case& c : cases) {
    for (std::size_t length : {1u, 15u, 16u, 17u, 20u, 31u, 32u, 33u, 47u, 48u, 49u}) {
      for (std::size_t at = 0; at < length; ++at) {
        SCOPED_TRACE(testing::Message() << c.why << " at " << at << " of " << length);
        std::string line(length, 'x');
        line.replace(at, 1, c.bytes);
        EXPECT_EQ(find_bad_byte(line), c.bad ? at : kNoBadByte);
      }
    }
  }
}

}  // namespace
}  // namespace korvin
