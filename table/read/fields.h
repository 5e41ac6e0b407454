#pragma once
// The fields of one delimited line (without its line end) for any separator:
// comma, semicolon, tab, '|'. A field may be quoted (RFC 4180), with "" for a
// quote inside, and then may hold the separator; blanks outside its quotes
// are dropped. An unquoted field is kept byte for byte, blanks and all, so
// that carried text leaves as it came; numbers are read without the blanks
// around them. A quote inside an unquoted field is an ordinary character.
//   ',':  0.35, "4,5" ,"say ""hi""",5" pipe, note   ->  [0.35] [4,5] [say "hi"] [5" pipe] [ note]
// With tab_escapes (tab-separated input) an unquoted field has the escapes
// \t \n \r \\ undone, as korvin-table and Miller write them; any other
// backslash is an ordinary character. Inside quotes (pandas, R) a quote may
// also be written \", as R's write.table does.
//   "a\\tb<TAB>\"x\"\"y\""  ->  [a<TAB>b] [x"y]
// A quoted field must close on its line: a quoted line break is refused.

#include <string>
#include <string_view>
#include <vector>

#include "table/read/json_line.h"

namespace korvin {

struct Dialect {
  char separator = ',';
  bool tab_escapes = false;
};

struct FieldList {
  std::vector<std::string_view> fields;  // into the line, or into unquoted
  std::string unquoted;                  // the contents of quoted or escaped fields
  JsonObjectLine json;                   // the object of a JSON Lines line
};

// Fills list with the fields of line (at least one); false, with error saying
// what is wrong, when a quote is not closed or text follows a closing quote.
// The views stay valid while line and list are unchanged.
bool split_fields(std::string_view line, const Dialect& dialect, FieldList& list,
                  std::string& error);

// The fields of line as split_fields gives them, where the line is plain
// ASCII: no quote, no escape (in the dialect's sense), no NUL and no byte
// from 0x80. False, list to be filled anew, for any other line; such a line
// needs the UTF-8 check and the full reading.
bool split_plain_ascii(std::string_view line, const Dialect& dialect, FieldList& list);

// The fields of a comma-separated line.
inline bool split_fields(std::string_view line, FieldList& list, std::string& error) {
  return split_fields(line, Dialect{}, list, error);
}

}  // namespace korvin
