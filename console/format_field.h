#pragma once
// Mask-driven formatting of the numbers on the screen. A mask is p "#", ".",
// f "#" and optionally "^^^^" for the exponent form:
//   format_field("##.####", 0.35f)    -> " 0.3500"
//   format_field("##.##^^^^", 2e5f)   -> " 2.00E+05"
//   format_field("###.##", -100.0f)   -> "%-100.00"   (too wide: marked, written wider)

#include <string>
#include <string_view>

std::string format_field(std::string_view mask, float value);
