#pragma once
// Turns an entry line into a command code and a number. Pure, apart from Q,
// which ends the program.
//
// Blanks and equal signs are dropped wherever they stand; then the first
// character decides: "0123456789.-" starts a bare number (CMD_NONE), one of
// B D R M (either case) is followed by an optional number, C and H ignore the
// rest, Q or q calls end_program() and does not return, anything else is
// CMD_INVALID. The number part may only hold "0123456789.-Ee". A number below
// zero lowers the code by CMD_NEGATIVE_OFFSET and hands over its magnitude.
//   "b = 0.55" -> CMD_BETA, 0.55     "D-2"  -> CMD_DIAMETER - 10, 2
//   "m"        -> CMD_MEASURED, 1.0  "C5"   -> CMD_COLOR, 1.0
//   "= ="      -> CMD_EMPTY, 1.0     "bx"   -> CMD_INVALID, 1.0
// entered_value is 1.0 wherever no number was converted, and otherwise the
// nearest single to the double that convert_number gives, never negative (a
// tiny negative number that rounds to -0 gives 0 and leaves the code alone).
// A double whose nearest single is not finite, that is of magnitude at least
// 2^128 - 2^103 (halfway between the largest single and 2^128), gives
// CMD_INVALID and 1.0: "b1e40", "b1e400", "b" and forty 9s. Doubles from the
// largest single up to that bound are taken as the largest single.

#include <cstdint>
#include <string>
#include <string_view>

#include "entry/commands.h"

namespace korvin {

void parse_entry(const std::string& entry_line, float& entered_value, std::int16_t& command_code);

// The parser's own number reading of a text made of "0123456789.-Ee", read
// from the left as long as it forms a number: an optional leading "-", digits
// with at most one point, then optionally E or e, an optional "-" and digits
// (none: exponent 0). Anything after that is ignored. A mantissa without a
// digit other than 0 gives +0, whatever its sign or exponent.
//   "1.2.3" -> 1.2   "1-2" -> 1   "1e4.5" -> 10000   "--5" -> 0   "1e" -> 1
// The value is the correctly rounded double of the decimal number, however
// many digits or however large an exponent the text holds; a magnitude below
// the smallest double gives +0, one beyond the largest gives an infinity of
// the number's sign (never NaN).
double convert_number(std::string_view text);

}  // namespace korvin
