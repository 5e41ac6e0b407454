/*
 * Turns the requested separator and decimal mark into one CSV style and writes text cells by it.
 * use_decimal_comma takes no style, so its caller decides when it applies.
 */
#include "table/write/csv_style.h"

#include <algorithm>

#include "table/read/text.h"

namespace korvin {
namespace {

bool needs_quotes(std::string_view text, char separator) {
  if (text.empty()) return false;
  // front and back need a character, hence the test for empty text first.
  if (is_blank(text.front()) || is_blank(text.back())) return true;
  for (const char c : text) {
    if (c == separator || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

}  // namespace

CsvStyle csv_style(char separator, bool decimal_comma) {
  CsvStyle style;
  style.decimal_comma = decimal_comma;
  if (separator != 0) style.separator = separator;
  // An explicit comma gives way too: csv_style(',', true) separates with ';'.
  if (decimal_comma && style.separator == ',') style.separator = ';';
  return style;
}

void put_csv_text(std::string_view text, const CsvStyle& style, std::string& out) {
  if (!needs_quotes(text, style.separator)) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    // Doubles an inner quote: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void use_decimal_comma(char* begin, char* end) { std::replace(begin, end, '.', ','); }

}  // namespace korvin
