// Code page 437 and its Unicode glyphs.

#include "console/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

namespace korvin {

namespace {

// Checks the mapping between code page 437 bytes and Unicode in both directions, and the UTF-8
// encoding built on it. The byte-to-glyph direction gives a glyph for all 256 codes, while the
// reverse may give no code, so its result is an optional.
TEST(Cp437, BoxDrawingCharactersOfTheScreens) {
  struct Case {
    std::uint8_t code;
    char32_t glyph;
  };
  const Case cases[] = {{182, U'\u2562'}, {186, U'\u2551'}, {187, U'\u2557'},
                        {188, U'\u255D'}, {196, U'\u2500'}, {199, U'\u255F'},
                        {200, U'\u255A'}, {201, U'\u2554'}, {205, U'\u2550'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(cp437_to_unicode(c.code), c.glyph);
    EXPECT_EQ(unicode_to_cp437(c.glyph), c.code);
  }
}

TEST(Cp437, EveryCodeHasItsOwnGlyph) {
  // Starts at 1 because code 0 shares the blank with code 32 and so cannot survive the way there
  // and back.
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const auto byte = static_cast<std::uint8_t>(code);
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(byte)), byte);
  }
  EXPECT_EQ(cp437_to_unicode(0), U' ') << "code 0 shows as a blank";
  EXPECT_EQ(cp437_to_unicode('A'), U'A');
  EXPECT_EQ(cp437_to_unicode(1), U'\u263A');
  EXPECT_EQ(cp437_to_unicode(127), U'\u2302');
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoCode) {
  for (const char32_t ch : {U'\u20AC', U'\u00F8', U'\u4E2D', U'\U0001F600'}) {
    EXPECT_FALSE(unicode_to_cp437(ch)) << static_cast<unsigned long>(ch);
  }
}

TEST(Cp437, EveryGlyphTakesOneCellInAUtf8Locale) {
  // Copied into a string because a later setlocale call may overwrite the storage the returned
  // pointer refers to.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp437_to_unicode(static_cast<std::uint8_t>(code));
    // wcwidth gives -1 for a character it takes as unprintable and 2 for a wide one; either would
    // shift the rest of a row.
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << "code " << code;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(Cp437, Utf8Encoding) {
  struct Case {
    char32_t ch;
    std::string utf8;
  };
  const Case cases[] = {{U'a', "a"},
                        {U'\u00E9', "\xC3\xA9"},
                        {U'\u2554', "\xE2\x95\x94"},
                        {U'\U0001F600', "\xF0\x9F\x98\x80"}};
  for (const Case& c : cases) {
    std::string out;
    append_utf8(out, c.ch);
    EXPECT_EQ(out, c.utf8);
  }
  EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xBB ok"), "╔═╗ ok");
}

}  // namespace

}  // namespace korvin
