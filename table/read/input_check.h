#pragma once
// Whether an input is text that korvin-table reads, decided once from its
// start: UTF-8 (or ASCII), with or without a UTF-8 byte-order mark. UTF-16 and
// UTF-32 (with or without a mark), NUL bytes and bytes that are no UTF-8 are
// refused with one message, before any row is read.
//   "\xEF\xBB\xBF" "beta,..."  -> text, skip 3
//   "\xFF\xFE" "b\0e\0..."     -> refused, "the input is UTF-16 text, ..."
//   "id\n\xE9"                 -> refused, bad byte 0xE9 at 3: the caller, who
//                                 knows the lines, says which line holds it

#include <cstddef>
#include <string>
#include <string_view>

namespace korvin {

// How much of the start is looked at; a shorter input is looked at whole.
inline constexpr std::size_t kInputCheckLength = 4096;

inline constexpr std::size_t kNoBadByte = static_cast<std::size_t>(-1);

struct InputCheck {
  bool text = true;
  std::size_t skip = 0;  // the length of a byte-order mark to drop
  // Why the input was refused; empty when it was for a byte that is no UTF-8:
  // bad_byte is then its offset in the start, mark included.
  std::string error;
  std::size_t bad_byte = kNoBadByte;
};

// start: the first kInputCheckLength bytes of the input, or all of it (whole).
InputCheck check_input_start(std::string_view start, bool whole);

// The refusal of a byte that is no UTF-8, on the line (from 1) that holds it.
std::string not_utf8_error(long long line, unsigned char byte);

// Past the start every line is checked on its own: the offset of the first
// byte of line that is no UTF-8 (or a NUL byte), or kNoBadByte.
std::size_t find_bad_byte(std::string_view line);

// The message of a line rejected for it.
//   "the line is not UTF-8 text (the byte 0xE9 at byte 17 of the line); ..."
std::string bad_line_error(std::string_view line, std::size_t bad_byte);

}  // namespace korvin
