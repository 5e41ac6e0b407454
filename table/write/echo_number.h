#pragma once
// An input number written back as it came, so that an output row joins its
// input row by value and shows the very value the double-precision equation
// was given: its own digits, the blanks around it dropped, its decimal mark
// the output's. In JSON Lines it must still be a JSON number, so what JSON
// does not allow of the same value goes ('+', leading zeros, a bare point).
//   " 5286375.296 " -> "5286375.296"   "0,3438" -> "0.3438" (or "0,3438" with a comma mark)
//   json: "+.5" -> "0.5"   "007." -> "7"   "1.E5" -> "1E5"

#include <string>
#include <string_view>

namespace korvin {

// written: a field that the number reader took as a number.
void put_echoed_number(std::string_view written, char decimal_mark, bool json, std::string& out);

// The same for CSV and TSV at p, which has room for written; returns the end.
char* put_echoed_number(std::string_view written, char decimal_mark, char* p);

// The same for JSON Lines at p, which has room for written.size() + 1.
char* put_echoed_json_number(std::string_view written, char* p);

// The same two for a text without blanks around it.
char* put_trimmed_number(std::string_view written, char decimal_mark, char* p);
char* put_trimmed_json_number(std::string_view written, char* p);

// The same for CSV and TSV where the text holds no other decimal mark than
// the output's: copied as it is.
char* put_number_as_is(std::string_view written, char* p);

}  // namespace korvin
