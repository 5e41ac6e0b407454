#include "table/read/utf8.h"

namespace korvin {
namespace {

// The range that the second byte of a sequence may take depends on the first
// byte: that is how overlong forms, surrogates and values above U+10FFFF are
// kept out. Later bytes are always 80 to BF.
struct LeadByte {
  unsigned char first_low, first_high;
  std::size_t length;
  unsigned char second_low, second_high;
};

constexpr LeadByte kLeadBytes[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

}  // namespace

Utf8Sequence utf8_sequence(std::string_view text) {
  const unsigned char first = static_cast<unsigned char>(text.front());
  if (first < 0x80) return {1, false};
  for (const LeadByte& lead : kLeadBytes) {
    if (first < lead.first_low || first > lead.first_high) continue;
    for (std::size_t i = 1; i < lead.length; ++i) {
      if (i == text.size()) return {0, true};
      const unsigned char c = static_cast<unsigned char>(text[i]);
      const unsigned char low = i == 1 ? lead.second_low : 0x80;
      const unsigned char high = i == 1 ? lead.second_high : 0xBF;
      if (c < low || c > high) return {0, false};
    }
    return {lead.length, false};
  }
  return {0, false};
}

}  // namespace korvin
