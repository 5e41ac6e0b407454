#pragma once
// The small text helpers of the reader: blanks are space and tab, and case is
// ASCII's alone.
//   trim(" \tRe_D ") -> "Re_D"   same_ignoring_case("NaN", "nan") -> true

#include <cstddef>
#include <string_view>

namespace korvin {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first position at or after i that holds no blank.
std::size_t skip_blanks(std::string_view s, std::size_t i);

std::string_view trim_end(std::string_view s);
std::string_view trim(std::string_view s);

// Whether text is lower_case (which is all lower case) but for the case of
// its ASCII letters.
bool same_ignoring_case(std::string_view text, std::string_view lower_case);

}  // namespace korvin
