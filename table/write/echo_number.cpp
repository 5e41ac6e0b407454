#include "table/write/echo_number.h"

namespace korvin {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void put_json_number(std::string_view s, std::string& out) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') out += '-';
    ++i;
  }
  std::size_t int_begin = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  std::string_view whole = s.substr(int_begin, i - int_begin);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  out += whole.empty() ? "0" : whole;
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    const std::size_t frac_begin = ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i > frac_begin) {
      out += '.';
      out += s.substr(frac_begin, i - frac_begin);
    }
  }
  out += s.substr(i);  // the exponent, which JSON takes as the reader does
}

}  // namespace

void put_echoed_number(std::string_view written, char decimal_mark, bool json, std::string& out) {
  while (!written.empty() && is_blank(written.front())) written.remove_prefix(1);
  while (!written.empty() && is_blank(written.back())) written.remove_suffix(1);
  if (json) {
    put_json_number(written, out);
    return;
  }
  for (const char c : written) out += c == '.' || c == ',' ? decimal_mark : c;
}

}  // namespace korvin
