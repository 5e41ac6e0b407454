#pragma once
// korvin's entry line as a terminal shows it: the typed line starts in
// column 42 of row 20, right of the one-blank prompt, and wraps after column
// 80; and the cells of the start-up screen, for what lies beyond the line.

#include <string>

#include "tests/e2e/harness.h"

namespace korvin {

namespace e2e {

inline constexpr int kEntryRow = 20;
inline constexpr int kLineCol = 42;

struct Place {
  int row, col;
};
// Where character `index` of the line stands (0 is the first).
Place place_of(int index);
// The line's index at a screen place: the inverse of place_of.
int index_at(int row, int col);

// `length` cells of the terminal from (row, col), as UTF-8.
std::string cells(const VirtualTerminal& t, int row, int col, int length);
// `length` cells along the line from its first character, across row ends.
std::string shown_line(const VirtualTerminal& t, int length);
// What shown_line gives when `line` stands over the start-up screen.
std::string line_over_start_screen(const std::string& line, int length);
// The row without its trailing blanks.
std::string trimmed(std::string row);

}  // namespace e2e

}  // namespace korvin
