#pragma once
// Mask-driven formatting of the numbers on the screen. A mask is p "#", ".",
// f "#" and optionally "^^^^" for the exponent form (p >= 1; p >= 2 with
// "^^^^", whose first position is the sign's).
//
// The value is taken exactly as the single-precision number holds it, written
// with 16 significant digits rounded half up, and then rounded half up once
// more at the last digit shown. So 0.015f (0.0149999996...) gives " 0.01"
// places, and 12.345f (12.3450002...) gives "12.35".
//
// Fixed form: right-aligned in exactly the mask's width, the point always at
// position p + 1, a "0" before the point below 1, a "-" before that; a blank
// for no sign. A negative value that rounds to zero keeps its "-"; zero and
// negative zero have none.
//   format_field("##.####", 0.35f)     -> " 0.3500"
//   format_field("##.####", 0.99999f)  -> " 1.0000"
//   format_field("###.##", -0.001f)    -> " -0.00"
//   format_field("###.####", 12.25f)   -> " 12.2500"
// Too wide by 1 to 4 positions (the "-" counts): "%", then the value in full.
//   format_field("###.##", -100.0f)    -> "%-100.00"
//   format_field("###.##", 5999900.0f) -> "%5999900.00"
// Too wide by 5 or more: "%", then the exponent form with p - 1 digits before
// its point.
//   format_field("##.####", 1234567.0f)  -> "% 1.2346E+06"
//   format_field("###.##", -5999900.0f)  -> "%-60.00E+05"
// Exponent form: a sign position ("-" or blank), p - 1 digits, ".", f digits,
// "E", the exponent's sign and at least two digits; a carry moves into the
// exponent.
//   format_field("##.##^^^^", 2e5f)      -> " 2.00E+05"
//   format_field("##.##^^^^", 999500.0f) -> " 1.00E+06"
//   format_field("##.##^^^^", 0.0f)      -> " 0.00E+00"
//
// Not numbers the screen should ever see, but never a crash: an infinite value
// gives "%INF" or "%-INF", a NaN "%NAN" (marked as not fitting, like any value
// too wide). A text that is not a mask gives "?" over the mask's length.

#include <string>
#include <string_view>

namespace korvin {

std::string format_field(std::string_view mask, float value);

}  // namespace korvin
