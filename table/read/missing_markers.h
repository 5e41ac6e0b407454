#pragma once
// The texts that mean "no value here", as spreadsheets and data languages
// write them: empty, NA, N/A, NaN, null, None, NULL, #N/A (Excel, LibreOffice)
// and a lone '-', in any case and with blanks around them.
//   is_missing_marker(" #n/a ") -> true   is_missing_marker("0") -> false

#include <string_view>

namespace korvin {

bool is_missing_marker(std::string_view field);

}  // namespace korvin
