#pragma once
// CSV as a spreadsheet in most of Europe reads it: a semicolon between the
// fields and a decimal comma in the numbers (LibreOffice's and Excel's
// German CSV, R's write.csv2). A decimal comma needs a separator that is not
// a comma, so asking for one alone gives the semicolon as well. A text is
// quoted where it needs it, as in plain CSV but for the separator in use.
//   csv_style(0, true) -> {';', true}:   0.35 -> 0,35   "a;b" -> "\"a;b\""   "a,b" -> a,b

#include <string>
#include <string_view>

namespace korvin {

// Excel and LibreOffice take a file that starts with it as UTF-8 rather than
// as the locale's 8-bit code page.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct CsvStyle {
  char separator = ',';
  bool decimal_comma = false;
};

// separator: the one asked for, 0 for none.
CsvStyle csv_style(char separator, bool decimal_comma);

// A text cell, quoted by RFC 4180 when it holds the separator, a quote, a CR
// or LF, or begins or ends with a blank.
void put_csv_text(std::string_view text, const CsvStyle& style, std::string& out);

// Turns the decimal point of a number's text in [begin, end) into a comma.
void use_decimal_comma(char* begin, char* end);

}  // namespace korvin
