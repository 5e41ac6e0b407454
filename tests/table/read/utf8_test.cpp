// UTF-8 sequences by RFC 3629.

#include "table/read/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace korvin {
namespace {

// A length of 0 means that no whole sequence starts the text, and truncated then tells a cut from
// an error. E2 82 could still be completed by a third byte; E2 28 cannot, whatever follows.
TEST(Utf8Sequence, Rfc3629) {
  struct Case {
    std::string text;
    std::size_t length;
    bool truncated;
    const char* why;
  };
  // The pairs sit on either side of each limit. E0 9F BF would decode to 0x7FF, which already fits
  // in the two bytes DF BF, so the longer form is refused.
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
}  // namespace korvin
