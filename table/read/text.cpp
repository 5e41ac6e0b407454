/*
 * Compares, folds and prints text byte by byte with the ASCII ranges written out, so the results
 * do not depend on the locale.
 */
#include "table/read/text.h"

namespace korvin {

bool same_ignoring_case(std::string_view text, std::string_view lower_case) {
  if (text.size() != lower_case.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != lower_case[i]) return false;
  }
  return true;
}

std::string folded_name(std::string_view name) {
  std::string out;
  bool gap = false;
  for (const char c : trim(name)) {
    if (is_blank(c) || c == '-' || c == '_') {
      gap = true;
      continue;
    }
    // A gap is written only once another character follows, so those at the ends vanish: "--Re-D_"
    // gives "re_d".
    if (gap && !out.empty()) out += '_';
    gap = false;
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

std::string printable(std::string_view text, std::size_t most) {
  std::string p;
  for (std::size_t i = 0; i < text.size() && i < most; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    p += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  }
  if (text.size() > most) p += "...";
  return p;
}

}  // namespace korvin
