#pragma once
// How CursesTerminal draws a cell: the glyph of each code page 437 character
// in the locale (Unicode in UTF-8, ncurses' line-drawing fallbacks
// otherwise) and the colour pairs of the 16 PC colours (bold for the bright
// ones on an 8-colour terminal; the terminal's own colours while the colour
// switch is off). Only for the terminal implementation: needs ncursesw.

#include <array>

#include "console/screen.h"

// After the project's headers: curses.h defines macros such as border().
#include <curses.h>

namespace korvin {

class CursesCells {
 public:
  // The glyphs for the current locale; colours as the started terminal has them.
  void start(int colors, int pair_limit);
  cchar_t cell(const Cell& cell, bool colour);

 private:
  struct Glyph {
    wchar_t ch = L' ';
    attr_t attrs = A_NORMAL;
  };
  short pair_for(int fg, int bg);

  std::array<Glyph, 256> glyphs_{};
  int colors_ = 0;
  int pair_limit_ = 0;
  std::array<short, 16 * 8> pairs_{};
  short next_pair_ = 1;
};

}  // namespace korvin
