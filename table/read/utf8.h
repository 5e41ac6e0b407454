#pragma once
// UTF-8 as RFC 3629 defines it: no overlong forms, no surrogates, nothing
// above U+10FFFF.
//   utf8_sequence("\xC3\xA9x") -> {2, false}   utf8_sequence("\xC3") -> {0, true}
//   utf8_sequence("\xC0\x80")  -> {0, false}   (overlong)

#include <cstddef>
#include <string_view>

namespace korvin {

struct Utf8Sequence {
  std::size_t length = 0;  // of the valid sequence at the start; 0: none
  bool truncated = false;  // the text ends inside what would be a valid sequence
};

// The sequence at the start of a non-empty text.
Utf8Sequence utf8_sequence(std::string_view text);

}  // namespace korvin
