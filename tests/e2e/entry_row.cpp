/*
 * Converts between positions in a typed line and terminal cells, and reads cells as text. Both
 * line functions walk through place_of, so shown_line gives the actual text and
 * line_over_start_screen the expected one over the same cells, and a test can compare them
 * directly.
 */
#include "tests/e2e/entry_row.h"

#include <cstddef>

#include "tests/support/start_screen.h"

namespace korvin {

namespace e2e {

namespace {

// Counts whole UTF-8 characters, since one column may take several bytes; beyond the end of the
// row the cell is blank.
std::string start_screen_cell(int row, int col) {
  const std::string& text = kStartScreen[static_cast<std::size_t>(row - 1)];
  int at = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    if (++at == col) return text.substr(i, next - i);
    i = next;
  }
  return " ";
}

}  // namespace

Place place_of(int index) {
  // Index 38 gives offset 79, column 80 of row 20; index 39 wraps to column 1 of row 21.
  const int offset = kLineCol - 1 + index;
  return {kEntryRow + offset / 80, offset % 80 + 1};
}

int index_at(int row, int col) { return (row - kEntryRow) * 80 + col - kLineCol; }

std::string cells(const VirtualTerminal& t, int row, int col, int length) {
  std::string out;
  for (int c = col; c < col + length; ++c) out += t.cell(row, c).text;
  return out;
}

std::string shown_line(const VirtualTerminal& t, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    const Place p = place_of(i);
    out += t.cell(p.row, p.col).text;
  }
  return out;
}

std::string line_over_start_screen(const std::string& line, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    const Place p = place_of(i);
    out += i < static_cast<int>(line.size()) ? line.substr(static_cast<std::size_t>(i), 1)
                                             : start_screen_cell(p.row, p.col);
  }
  return out;
}

std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

}  // namespace e2e

}  // namespace korvin
