#pragma once
// The 80 x 25 text screen as plain data: cells of code page 437 characters
// with colours, the cursor, the print area, the current colours, the border
// colour and the colour switch. Every screen rule (wrapping, line ends,
// scrolling inside the print area, clears, tabs) lives here, so it can be
// tested without a terminal. Rows and columns are 1-based.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvin {

struct Cell {
  std::uint8_t ch = ' ';  // code page 437
  std::uint8_t fg = 7;    // 0 to 15
  std::uint8_t bg = 0;    // 0 to 7
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  // Column kCols + 1 is the pending-wrap state after a write in column 80.
  static constexpr int kPastEnd = kCols + 1;

  // A blank screen in light grey on black, cursor home, print area 1 to 24,
  // border 0, colour switch off (the terminal's own colours).
  Screen();

  // Out-of-range positions give a blank cell instead of failing.
  const Cell& cell(int row, int col) const;

  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  int print_top() const { return top_; }
  int print_bottom() const { return bottom_; }
  std::uint8_t fg() const { return fg_; }
  std::uint8_t bg() const { return bg_; }
  bool blink() const { return blink_; }
  std::uint8_t border() const { return border_; }
  bool color_enabled() const { return color_enabled_; }

  // The console operations over this screen. Rows and columns beyond the
  // screen are taken as its nearest edge (column kPastEnd at the most), so
  // no call writes outside the cells.
  void set_print_area(int top, int bottom);  // cursor to (top, 1)
  void set_print_area();                     // rows 1 to 25, cursor home
  void locate(int row, int col);
  // fg 16 to 31 is the colour fg - 16, blinking.
  void set_color(int fg, int bg, int border);
  // A change clears the whole screen, sets the print area to 1 to 24 and puts
  // the cursor home; asking for the setting in force does nothing.
  void set_color_enabled(bool enabled);
  void print(std::string_view text);  // wraps a text that does not fit first
  void print_line(std::string_view text);
  void line_end();
  void tab(int col);
  void clear();  // the print area, cursor to its top row, column 1

  // One character at the cursor, with no line end first: what does not fit
  // runs on at column 1 of the next row (the line editor echoes this way).
  void put_char(std::uint8_t ch);

  // A row as UTF-8 text (code page 437 glyphs), for tests and diagnostics.
  std::string row_text(int row) const;

 private:
  void scroll_up();
  void blank_row(int row);

  std::array<std::array<Cell, kCols>, kRows> cells_{};
  int row_ = 1;
  int col_ = 1;
  int top_ = 1;
  int bottom_ = kRows - 1;
  std::uint8_t fg_ = 7;
  std::uint8_t bg_ = 0;
  bool blink_ = false;
  std::uint8_t border_ = 0;
  bool color_enabled_ = false;
};

}  // namespace korvin
