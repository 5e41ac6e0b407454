#pragma once
// The fields of one CSV line (without its line end), by RFC 4180: a field may
// be quoted, with "" for a quote inside, and then may hold commas. Blanks
// around a field, outside its quotes, are dropped; what is inside the quotes
// is kept as it is. A quote inside an unquoted field is an ordinary character.
//   0.35, "4,5" ,"say ""hi""",5" pipe   ->   [0.35] [4,5] [say "hi"] [5" pipe]
// A quoted field must close on its line: a quoted line break is refused.

#include <string>
#include <string_view>
#include <vector>

namespace korvin {

struct FieldList {
  std::vector<std::string_view> fields;  // into the line, or into unquoted
  std::string unquoted;                  // the contents of the quoted fields
};

// Fills list with the fields of line (at least one); false, with error saying
// what is wrong, when a quote is not closed or text follows a closing quote.
// The views stay valid while line and list are unchanged.
bool split_fields(std::string_view line, FieldList& list, std::string& error);

}  // namespace korvin
