#pragma once
// Text as the plot draws it.
//   clean_plot_text("caf\xe9") -> "caf\uFFFD" (cairo refuses text that is not UTF-8)
//   xml_escape("a<b") -> "a&lt;b"
//   grouped_count(1234567) -> "1,234,567"
//   short_decimal(0.4236) -> "0.424"

#include <string>
#include <string_view>

namespace korvin {

// Bytes that are not UTF-8, and control characters that XML refuses, become
// U+FFFD: a file name or a carried field may hold them.
std::string clean_plot_text(std::string_view in);

std::string xml_escape(std::string_view in);

std::string grouped_count(long long n);

// Three significant digits, no exponent between 0.001 and 99,900.
std::string short_decimal(double v);

}  // namespace korvin
