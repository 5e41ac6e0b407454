#pragma once
// The fields of one delimited line (without its line end) for any separator:
// comma, semicolon, tab, '|'. A field may be quoted, with "" for a quote
// inside, and then may hold the separator; blanks outside its quotes are
// dropped. An unquoted field is kept byte for byte, blanks and all, so that
// carried text leaves as it came; the number reader ignores blanks itself.
//   separator ';':  0,35; "a;b" ;  note   ->  [0,35] [a;b] [  note ]
// With tab_escapes (tab-separated input) an unquoted field has the escapes
// \t \n \r \\ undone, as korvin-table and Miller write them; any other
// backslash is an ordinary character. Inside quotes (pandas, R) a quote may
// also be written \", as R's write.table does.
//   "a\\tb<TAB>\"x\"\"y\""  ->  [a<TAB>b] [x"y]
// A quoted field must close on its line: a quoted line break is refused.

#include <string>
#include <string_view>
#include <vector>

namespace korvin {

struct Dialect {
  char separator = ',';
  bool tab_escapes = false;
};

struct SplitLine {
  std::vector<std::string_view> fields;  // into the line, or into decoded
  std::string decoded;                   // the contents of quoted or escaped fields
};

// Fills split with the fields of line (at least one); false, with error
// saying what is wrong, when a quote is not closed or text follows a closing
// quote. The views stay valid while line and split are unchanged.
bool split_delimited(std::string_view line, const Dialect& dialect, SplitLine& split,
                     std::string& error);

}  // namespace korvin
