#pragma once
// The small text helpers of the reader: blanks are space and tab, and case is
// ASCII's alone.
//   trim(" \tRe_D ") -> "Re_D"   same_ignoring_case("NaN", "nan") -> true

#include <cstddef>
#include <string>
#include <string_view>

namespace korvin {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Inline: every field of every row passes through them.

// The first position at or after i that holds no blank.
inline std::size_t skip_blanks(std::string_view s, std::size_t i) {
  while (i < s.size() && is_blank(s[i])) ++i;
  return i;
}

inline std::string_view trim_end(std::string_view s) {
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

inline std::string_view trim(std::string_view s) {
  // Nearly every field starts and ends with a byte above the space, so no
  // blank: two compares tell.
  const auto above_space = [](char c) { return static_cast<unsigned char>(c) > ' '; };
  if (!s.empty() && above_space(s.front()) && above_space(s.back())) return s;
  return trim_end(s.substr(skip_blanks(s, 0)));
}

// text as a message may show it: each byte outside printable ASCII as '?',
// and cut to its first most bytes and "..." when it is longer.
std::string printable(std::string_view text, std::size_t most = 40);

// A name as names are compared: ASCII lower case, the ends trimmed, and each
// run of blanks, '-' and '_' inside it one '_'.
//   folded_name(" Re-D ") -> "re_d"   folded_name("Carbon  Steel") -> "carbon_steel"
std::string folded_name(std::string_view name);

// Whether text is lower_case (which is all lower case) but for the case of
// its ASCII letters.
bool same_ignoring_case(std::string_view text, std::string_view lower_case);

// A value of an option's table of names ("csv" -> a format): false, value
// left alone, for a name the table does not hold.
template <class Value>
struct Named {
  std::string_view name;
  Value value;
};

template <class Value, std::size_t N>
bool find_named(const Named<Value> (&table)[N], std::string_view name, Value& value) {
  for (const Named<Value>& entry : table) {
    if (entry.name != name) continue;
    value = entry.value;
    return true;
  }
  return false;
}

}  // namespace korvin
