#pragma once
// Numbers written with a decimal comma, as LibreOffice, Excel and R's
// write.csv2 write them across most of Europe, read by the one number
// scanner: the field is copied with its comma made a point into a small
// buffer of the caller's. Only a field with exactly one comma and no point
// is copied; any other field comes back as it is, so that a thousands
// separator ("1,234,567", "1.234,5") still reads as no number.
//   "0,3438" -> "0.3438"   "-1,5e3" -> "-1.5e3"   "0.35" -> "0.35"   "1,2,3" -> "1,2,3"

#include <cstddef>
#include <string_view>

namespace korvin {

struct DecimalPointRoom {
  // Longer fields are no number the scanner would take anyway.
  static constexpr std::size_t kSize = 64;
  char text[kSize];
};

std::string_view with_decimal_point(std::string_view field, DecimalPointRoom& room);

// Whether numbers are read with a decimal comma: when asked for, or when the
// separator is not a comma (a comma there is never a decimal mark).
inline bool reads_decimal_comma(char separator, bool forced) { return forced || separator != ','; }

}  // namespace korvin
