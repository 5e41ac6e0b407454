#pragma once
// Code page 437, the character set of the screen, and its Unicode glyphs.

#include <cstdint>
#include <optional>
#include <string>

namespace korvin {

// The glyph of a code: the PC's pictures for the control codes 1 to 31 and
// 127, box drawing and the rest above 127. Code 0 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t code);

// The code whose glyph is this character, if code page 437 has one.
std::optional<std::uint8_t> unicode_to_cp437(char32_t ch);

// The UTF-8 text of a code page 437 text.
std::string cp437_to_utf8(const std::string& text);
void append_utf8(std::string& out, char32_t ch);

}  // namespace korvin
