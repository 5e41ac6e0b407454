/*
 * Turns raw bytes and numbers into strings for the plot. Text is decoded or escaped in one pass
 * into a new string; numbers are formatted by magnitude, keeping the sign. No function here calls
 * another, so cleaning and escaping are separate calls.
 */
#include "table/plot/plot_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace korvin {

std::string clean_plot_text(std::string_view in) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t i = 0, n = in.size();
  while (i < n) {
    unsigned c = s[i];
    std::size_t len = c < 0x80           ? 1
                      : (c >> 5) == 0x6  ? 2
                      : (c >> 4) == 0xE  ? 3
                      : (c >> 3) == 0x1E ? 4
                                         : 0;
    bool ok = len != 0 && i + len <= n;
    std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; ok && k < len; ++k) {
      ok = (s[i + k] & 0xC0) == 0x80;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Refuses a character coded longer than it needs: C0 80 decodes to 0, below the 0x80 where two
    // bytes start.
    static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && cp >= kMinimum[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF) &&
         (cp >= 0x20 || cp == '\t');
    if (ok) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Passes one byte, not len, so that a good character right after a broken lead survives.
      ++i;
    }
  }
  return out;
}

std::string xml_escape(std::string_view in) {
  std::string out;
  // Apostrophes pass unchanged, so an attribute value must stand in double quotes.
  for (char c : in) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string grouped_count(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits is left: in 1234567 before the 2 and the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

std::string short_decimal(double v) {
  char text[48];
  double a = std::fabs(v);
  if (a == 0) return "0";
  if (a >= 0.001 && a < 99950) {
    int digits = static_cast<int>(std::floor(std::log10(a)));
    // 0.4236 has digits -1, so 3 decimals and "0.424"; from 100 up there are none.
    int decimals = std::max(0, 2 - digits);
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
  } else {
    std::snprintf(text, sizeof text, "%.3g", v);
  }
  return text;
}

}  // namespace korvin
