/*
 * Trims the blanks around a field and compares the rest with a fixed list of markers, whole and
 * without regard to case.
 */
#include "table/read/missing_markers.h"

namespace korvin {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view text, std::string_view lower_case) {
  if (text.size() != lower_case.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower_case[i]) return false;
  }
  return true;
}

}  // namespace

bool is_missing_marker(std::string_view field) {
  while (!field.empty() && is_blank(field.front())) field.remove_prefix(1);
  while (!field.empty() && is_blank(field.back())) field.remove_suffix(1);
  // Entries must be in lower case, since just the field's letters are lowered: " N/A\t" is trimmed
  // to "N/A" and matches "n/a".
  constexpr std::string_view kMarkers[] = {"", "na", "n/a", "nan", "null", "none", "#n/a", "-"};
  for (const std::string_view m : kMarkers) {
    if (same_ignoring_case(field, m)) return true;
  }
  return false;
}

}  // namespace korvin
