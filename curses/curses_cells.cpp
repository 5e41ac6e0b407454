#include "curses/curses_cells.h"

#include <langinfo.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "console/cp437.h"

namespace korvin {

namespace {

// The PC's colour numbers in the ANSI order of terminals.
constexpr std::array<short, 8> kAnsi = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                        COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Line-drawing fallbacks (ncurses' ACS) for a locale that is not UTF-8: the
// double lines of code page 437 become the single ones the terminal has.
struct LineDrawing {
  char acs;                           // the ACS character that ncurses maps to the terminal's own
  std::array<std::uint8_t, 6> codes;  // code page 437; 0 ends the list
};
constexpr LineDrawing kLineDrawing[] = {
    {'x', {179, 186}},                      // vertical
    {'q', {196, 205}},                      // horizontal
    {'l', {218, 201, 213, 214}},            // upper left corner
    {'k', {191, 187, 183, 184}},            // upper right
    {'m', {192, 200, 211, 212}},            // lower left
    {'j', {217, 188, 189, 190}},            // lower right
    {'t', {195, 199, 204, 198}},            // tee pointing right
    {'u', {180, 182, 185, 181}},            // tee pointing left
    {'w', {194, 203, 209, 210}},            // tee pointing down
    {'v', {193, 202, 207, 208}},            // tee pointing up
    {'n', {197, 206, 215, 216}},            // crossing
    {'h', {176}},                           // light shade
    {'a', {177, 178}},                      // medium and dark shade
    {'0', {219, 220, 221, 222, 223, 254}},  // blocks
    {'f', {248}},                           // degree
    {'g', {241}},                           // plus or minus
    {'z', {242}},                           // greater or equal
    {'y', {243}},                           // less or equal
    {'{', {227}},                           // pi
    {'}', {156}},                           // pound sterling
    {'`', {4}},                             // diamond
    {'~', {7, 249, 250}},                   // bullets
    {'-', {24, 30}},                        // up arrows
    {'.', {25, 31}},                        // down arrows
    {'+', {26, 16}},                        // right arrows
    {',', {27, 17}},                        // left arrows
    {'i', {15}},                            // lantern
};

char acs_key(std::uint8_t code) {
  for (const LineDrawing& line : kLineDrawing) {
    for (const std::uint8_t c : line.codes) {
      if (c == code && c != 0) return line.acs;
    }
  }
  return 0;
}

bool representable_in_locale(char32_t ch) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, static_cast<wchar_t>(ch), &state) != static_cast<std::size_t>(-1);
}

}  // namespace

void CursesCells::start(int colors, int pair_limit) {
  colors_ = colors;
  pair_limit_ = pair_limit;
  pairs_ = {};
  next_pair_ = 1;
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    const char32_t uni = cp437_to_unicode(byte);
    Glyph& g = glyphs_[static_cast<std::size_t>(code)];
    g = Glyph{L'?', A_NORMAL};
    if (code >= 32 && code < 127) {
      g.ch = static_cast<wchar_t>(code);
    } else if (utf8) {
      if (wcwidth(static_cast<wchar_t>(uni)) == 1) g.ch = static_cast<wchar_t>(uni);
    } else if (const char key = acs_key(byte); key != 0) {
      const chtype line = NCURSES_ACS(key);
      g.ch = static_cast<wchar_t>(line & A_CHARTEXT);
      g.attrs = line & A_ATTRIBUTES;
    } else if (representable_in_locale(uni) && wcwidth(static_cast<wchar_t>(uni)) == 1) {
      g.ch = static_cast<wchar_t>(uni);
    }
    if (code == 0) g.ch = L' ';
  }
}

short CursesCells::pair_for(int fg, int bg) {
  short& pair = pairs_[static_cast<std::size_t>(fg * 8 + bg)];
  if (pair == 0 && next_pair_ < pair_limit_) {
    const short fg_colour = static_cast<short>(kAnsi[fg & 7] + ((fg & 8) ? 8 : 0));
    init_pair(next_pair_, fg_colour, kAnsi[bg & 7]);
    pair = next_pair_++;
  }
  return pair;
}

cchar_t CursesCells::cell(const Cell& cell, bool colour) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (colour && colors_ >= 8) {
    if (colors_ >= 16) {
      pair = pair_for(cell.fg & 15, cell.bg & 7);
    } else {
      pair = pair_for(cell.fg & 7, cell.bg & 7);
      if (cell.fg & 8) attrs |= A_BOLD;
    }
  } else if (cell.fg & 8) {
    attrs |= A_BOLD;  // monochrome: the bright colours as bold, in the default colours
  }
  if (cell.blink) attrs |= A_BLINK;
  const Glyph& g = glyphs_[cell.ch];
  const wchar_t text[2] = {g.ch, L'\0'};
  cchar_t out{};
  setcchar(&out, text, attrs | g.attrs, pair, nullptr);
  return out;
}

}  // namespace korvin
