#include "table/write/echo_number.h"

#include "table/read/text.h"

namespace korvin {
namespace {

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
  written = trim(written);
  if (json) {
    put_json_number(written, out);
    return;
  }
  for (const char c : written) out += c == '.' || c == ',' ? decimal_mark : c;
}

char* put_echoed_number(std::string_view written, char decimal_mark, char* p) {
  for (const char c : trim(written)) *p++ = c == '.' || c == ',' ? decimal_mark : c;
  return p;
}

}  // namespace korvin
