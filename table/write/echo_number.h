#pragma once
// An input number written back as it came, so that an output row joins its
// input row by value and shows the very value the double-precision equation
// was given: its own digits, the blanks around it dropped, its decimal mark
// the output's. In JSON Lines it must still be a JSON number, so what JSON
// does not allow of the same value goes ('+', leading zeros, a bare point).
//   " 5286375.296 " -> "5286375.296"   "0,3438" -> "0.3438" (or "0,3438" with a comma mark)
//   json: "+.5" -> "0.5"   "007." -> "7"   "1.E5" -> "1E5"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "table/read/text.h"

namespace korvin {

// written: a field that the number reader took as a number.
void put_echoed_number(std::string_view written, char decimal_mark, bool json, std::string& out);

// The same for CSV and TSV at p, which has room for written; returns the end.
char* put_echoed_number(std::string_view written, char decimal_mark, char* p);

// The same for JSON Lines at p, which has room for written.size() + 1.
char* put_echoed_json_number(std::string_view written, char* p);

// The same two for a text without blanks around it.
char* put_trimmed_number(std::string_view written, char decimal_mark, char* p);
char* put_trimmed_json_number(std::string_view written, char* p);

// The same for CSV and TSV where the text holds no other decimal mark than
// the output's: copied as it is (and so any text known to need no change),
// in two words that overlap where it has 4 to 16 characters.
inline char* put_number_as_is(std::string_view written, char* p) {
  const std::size_t n = written.size();
  const char* const s = written.data();
  if (n >= 8 && n <= 16) {
    std::uint64_t first, last;
    std::memcpy(&first, s, 8);
    std::memcpy(&last, s + n - 8, 8);
    std::memcpy(p, &first, 8);
    std::memcpy(p + n - 8, &last, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t first, last;
    std::memcpy(&first, s, 4);
    std::memcpy(&last, s + n - 4, 4);
    std::memcpy(p, &first, 4);
    std::memcpy(p + n - 4, &last, 4);
  } else if (n > 0) {  // an empty view may have no storage at all
    std::memcpy(p, s, n);
  }
  return p + n;
}

// Whether an input number of 4 to 15 characters, most of them, is a JSON
// number as it stands; false for any other, which the general way decides.
// The reader took it, so it is [+-]digits[.digits][(e|E)[+-]digits] with a
// digit before any exponent, and JSON refuses of it only a '+' in front, a
// leading zero, a decimal comma and a point without a digit on each side.
// The text is looked at in the two words that overlap to cover it (the
// second's bytes standing from byte 4 or 8), not byte by byte.
inline bool short_json_number(std::string_view written) {
#if defined(__SSE2__)
  const std::size_t n = written.size();
  const char* const s = written.data();
  unsigned word;
  __m128i v;
  if (n >= 8 && n <= 15) {
    std::int64_t first, last;
    std::memcpy(&first, s, 8);
    std::memcpy(&last, s + n - 8, 8);
    v = _mm_set_epi64x(last, first);
    word = 8;
  } else if (n >= 4 && n <= 7) {
    std::int32_t first, last;
    std::memcpy(&first, s, 4);
    std::memcpy(&last, s + n - 4, 4);
    v = _mm_set_epi32(0, 0, last, first);
    word = 4;
  } else {
    return false;
  }
  const auto bits = [](__m128i x, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(c))));
  };
  const unsigned points = bits(v, '.');
  const unsigned exponents = bits(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'e');  // e or E
  // A point before an exponent within a word (the last byte of the first
  // and the first of the second are not neighbours), or the last byte.
  const unsigned bare_point =
      ((points << 1) & exponents & ~(1u << word)) | (points & (1u << (2 * word - 1)));
  const std::size_t lead = s[0] == '-' ? 1 : 0;
  // n >= 4: the byte after the first digit is in the text.
  const bool front = s[0] != '+' && s[lead] != '.' && !(s[lead] == '0' && is_digit(s[lead + 1]));
  return front && (bits(v, ',') | bare_point) == 0;
#else
  (void)written;
  return false;
#endif
}

}  // namespace korvin
