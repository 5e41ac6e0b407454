/*
 * Applies the cursor, wrapping and scrolling rules to a grid of cells. Printing and tabbing write
 * through put_char(), which wraps through line_end(), which scrolls when the cursor is on the
 * print area's bottom row. Positions are clamped when set, so put_char() indexes the grid
 * unchecked.
 */
#include "console/screen.h"

#include <algorithm>

#include "console/cp437.h"

namespace korvin {

namespace {
const Cell kOutside{};
}

Screen::Screen() = default;

const Cell& Screen::cell(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return kOutside;
  return cells_[row - 1][col - 1];
}

// Positions outside the screen are moved to its nearest edge, so the cursor
// and the print area always lie on the screen and every write lands in a cell.
void Screen::set_print_area(int top, int bottom) {
  top_ = std::clamp(top, 1, kRows);
  // The lower bound is the clamped top, so (10, 5) gives the single row 10.
  bottom_ = std::clamp(bottom, top_, kRows);
  row_ = top_;
  col_ = 1;
}

void Screen::set_print_area() { set_print_area(1, kRows); }

void Screen::locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kPastEnd);
}

void Screen::set_color(int fg, int bg, int border) {
  blink_ = fg >= 16;
  fg_ = static_cast<std::uint8_t>(fg & 15);
  bg_ = static_cast<std::uint8_t>(bg & 7);
  border_ = static_cast<std::uint8_t>(border & 15);
}

void Screen::set_color_enabled(bool enabled) {
  if (enabled == color_enabled_) return;
  color_enabled_ = enabled;
  for (int row = 1; row <= kRows; ++row) blank_row(row);
  set_print_area(1, kRows - 1);
}

void Screen::blank_row(int row) {
  for (Cell& c : cells_[row - 1]) c = Cell{' ', fg_, bg_, blink_};
}

void Screen::scroll_up() {
  // Going downwards copies each row before it is overwritten.
  for (int row = top_; row < bottom_; ++row) cells_[row - 1] = cells_[row];
  blank_row(bottom_);
}

void Screen::line_end() {
  col_ = 1;
  if (row_ == bottom_) {
    scroll_up();
  } else if (row_ < kRows) {
    // A cursor located below the print area moves down without scrolling and stays on row 25.
    ++row_;
  }
}

void Screen::put_char(std::uint8_t ch) {
  // The wrap waits for the next character, so filling column 80 of the bottom row does not scroll
  // yet.
  if (col_ >= kPastEnd) line_end();
  cells_[row_ - 1][col_ - 1] = Cell{ch, fg_, bg_, blink_};
  ++col_;
}

void Screen::print(std::string_view text) {
  const int room = kPastEnd - col_;
  // At column 75 six characters fit and a seventh moves the whole text down. At column 1 a new row
  // would gain nothing.
  if (static_cast<int>(text.size()) > room && col_ != 1) line_end();
  for (char c : text) put_char(static_cast<std::uint8_t>(c));
}

void Screen::print_line(std::string_view text) {
  print(text);
  line_end();
}

void Screen::tab(int col) {
  col = std::clamp(col, 1, kPastEnd);
  // From column 30, tab(10) ends the line, then writes nine blanks.
  if (col_ > col) line_end();
  while (col_ < col) put_char(' ');
}

void Screen::clear() {
  for (int row = top_; row <= bottom_; ++row) blank_row(row);
  row_ = top_;
  col_ = 1;
}

std::string Screen::row_text(int row) const {
  std::string out;
  for (int col = 1; col <= kCols; ++col) append_utf8(out, cp437_to_unicode(cell(row, col).ch));
  return out;
}

}  // namespace korvin
