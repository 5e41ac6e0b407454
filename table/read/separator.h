#pragma once
// Which separator a delimited input uses, guessed once from its start as
// csvkit's sniffer and DuckDB's reader guess it: the candidate (comma,
// semicolon, tab, '|') that splits the first line and the rows after it into
// the same number of fields, two or more. A decimal comma splits numbers
// too, so when a comma and another candidate fit equally well the other one
// wins. Excel's first line "sep=;" names the separator outright and is then
// no line of the data.
//   "beta;diameter;reynolds\n0,35;4,026;2e5\n"  -> ';'
//   "sep=|\nbeta|d|re\n"                        -> '|', skip the first line
//   "0.35,4,2e5\n"                              -> ','

#include <cstddef>
#include <string_view>

namespace korvin {

struct SeparatorGuess {
  char separator = ',';
  bool from_sep_line = false;       // the first line was "sep=C": it is skipped
  std::size_t sep_line_length = 0;  // of that line, with its line end
};

// How much of the start is looked at, at most.
inline constexpr std::size_t kSeparatorSniffLength = 65536;

// start: the first bytes of the input after any byte-order mark (all of it
// when whole, else a last line without line end is not looked at). Lines
// before the first content line that are blank or '#' comments are passed
// over. Without a clear winner the separator is a comma.
SeparatorGuess sniff_separator(std::string_view start, bool whole);

}  // namespace korvin
