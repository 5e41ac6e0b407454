// Random key streams through the line editor on the fake terminal: every
// KeyCode, every character and every modifier combination, with pauses in
// between, but never Ctrl-C or Ctrl-Break (they end the process). Each read
// must return a line of at most 255 characters or run out of keys, and before
// every key the screen cursor must stand inside the print area, on the cells
// of the line being edited: not before its first cell, not past 255, and not
// past the cells the editor has written for it.
//
// The screen is filled beforehand with cells in a colour the editor never
// writes, so cells it has not touched can be told apart; the prompt is a
// character no key types here, so the start of the current line can be found
// on the screen however far the print area has scrolled.

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "entry/read_line.h"
#include "fuzz/check.h"
#include "tests/support/fake_terminal.h"

namespace korvin {

namespace {

constexpr std::size_t kMaxLine = 255;
constexpr std::uint8_t kPromptMark = 0xFE;
constexpr std::uint8_t kUntouchedBackground = 1;
constexpr std::uint8_t kUntouchedChar = 0xB1;

struct Geometry {
  int top = 1;
  int bottom = 25;
  int row = 20;
  int col = 41;
};

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool done() const { return at >= size; }
  std::uint8_t next() { return at < size ? data[at++] : 0; }
};

// An even first byte gives the entry field of the main screen; an odd one a
// print area and a start cell from the next three bytes.
Geometry decode_geometry(Input& in) {
  const std::uint8_t first = in.next();
  Geometry g;
  if ((first & 1) == 0) return g;
  g.top = 1 + in.next() % Screen::kRows;
  g.bottom = g.top + in.next() % (Screen::kRows + 1 - g.top);
  g.row = g.top + in.next() % (g.bottom - g.top + 1);
  g.col = 1 + (first >> 1) % Screen::kCols;
  return g;
}

constexpr int kCodes = static_cast<int>(KeyCode::Other) + 1;

// A byte below 0x80 is that character's key (Enter is 13). A byte from 0x80
// on names a KeyCode (byte - 0x80, modulo kCodes + 1) whose character and
// modifiers follow in the next two bytes; the one past the last KeyCode is a
// pause. Returns the number of keys queued.
std::size_t decode_keys(Input& in, FakeTerminal& terminal) {
  std::size_t keys = 0;
  while (!in.done()) {
    const std::uint8_t b = in.next();
    Key key = char_key(b);
    if (b >= 0x80) {
      const int code = (b - 0x80) % (kCodes + 1);
      if (code == kCodes) {
        terminal.pause();
        continue;
      }
      key.code = static_cast<KeyCode>(code);
      key.ch = in.next();
      key.mods = in.next() & (kModShift | kModCtrl | kModAlt);
    }
    const bool stops = key.code == KeyCode::CtrlBreak || (key.code == KeyCode::Char && key.ch == 3);
    if (stops) key.code = KeyCode::Other;
    if (key.code == KeyCode::Char && key.ch == kPromptMark) key.ch = kPromptMark - 1;
    terminal.press(key);
    ++keys;
  }
  return keys;
}

int cell_index(int row, int col) { return (row - 1) * Screen::kCols + (col - 1); }

const Cell& cell_at(const Screen& screen, int index) {
  return screen.cell(index / Screen::kCols + 1, index % Screen::kCols + 1);
}

bool untouched(const Cell& cell) { return cell.bg == kUntouchedBackground; }

void check_cursor(const Screen& screen) {
  const int row = screen.cursor_row();
  const int col = screen.cursor_col();
  FUZZ_CHECK(row >= 1 && row <= Screen::kRows && col >= 1 && col <= Screen::kPastEnd,
             "cursor at row %d, column %d", row, col);
  FUZZ_CHECK(row >= screen.print_top() && row <= screen.print_bottom(),
             "cursor row %d outside the print area %d to %d", row, screen.print_top(),
             screen.print_bottom());

  // The line starts right of the latest prompt; when that has scrolled away,
  // it starts above the print area.
  const int area_first = cell_index(screen.print_top(), 1);
  int start = area_first;
  bool start_seen = false;
  for (int i = cell_index(screen.print_bottom(), Screen::kCols); i >= area_first; --i) {
    if (cell_at(screen, i).ch == kPromptMark) {
      start = i + 1;
      start_seen = true;
      break;
    }
  }
  const int cursor = cell_index(row, col);
  FUZZ_CHECK(!start_seen || cursor >= start, "cursor %d cells before the line's start",
             start - cursor);
  FUZZ_CHECK(cursor - start <= static_cast<int>(kMaxLine), "cursor %d cells after the start",
             cursor - start);
  for (int i = start; i < cursor; ++i) {
    FUZZ_CHECK(!untouched(cell_at(screen, i)), "cursor beyond the written cells (cell %d of %d)",
               i - start, cursor - start);
  }
}

// Checks the screen before every key the editor reads.
class CheckingTerminal : public FakeTerminal {
 public:
  Key read_key() override {
    check_cursor(console_screen());
    ++reads;
    return FakeTerminal::read_key();
  }
  // Frames are not needed here; copying each would only slow the fuzzer.
  void present(const Screen&) override {}

  std::size_t reads = 0;
};

void fill_untouched() {
  console_set_print_area();
  console_set_color(7, kUntouchedBackground, 0);
  for (int row = 1; row <= Screen::kRows; ++row) {
    console_locate(row, 1);
    for (int col = 1; col <= Screen::kCols; ++col) console_screen().put_char(kUntouchedChar);
  }
  console_set_color(7, 0, 0);
}

}  // namespace

}  // namespace korvin

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvin;
  Input in{data, size};
  const Geometry g = decode_geometry(in);
  CheckingTerminal terminal;
  const std::size_t keys = decode_keys(in, terminal);

  const ConsoleAttachment attachment(terminal);
  fill_untouched();
  console_set_print_area(g.top, g.bottom);
  console_locate(g.row, g.col);

  const std::string prompt(1, static_cast<char>(kPromptMark));
  std::size_t lines = 0;
  for (;;) {
    std::string line;
    try {
      line = console_read_line(prompt);
    } catch (const KeysExhausted&) {
      break;
    }
    ++lines;
    FUZZ_CHECK(line.size() <= kMaxLine, "a line of %zu characters", line.size());
    FUZZ_CHECK(line.find(static_cast<char>(kPromptMark)) == std::string::npos,
               "the prompt got into the line");
    FUZZ_CHECK(terminal.cursor == CursorShape::Hidden, "the cursor is shown after the read");
    // The screen cursor stays where Enter found it, on the line.
    check_cursor(console_screen());
    // Every line ends with an Enter key, so lines can never outnumber keys.
    FUZZ_CHECK(lines <= keys, "%zu lines from %zu keys", lines, keys);
  }
  FUZZ_CHECK(terminal.reads <= keys + 1, "%zu reads of %zu keys", terminal.reads, keys);

  // The editor writes inside the print area only.
  const Screen& screen = console_screen();
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (row >= g.top && row <= g.bottom) continue;
    for (int col = 1; col <= Screen::kCols; ++col) {
      const Cell& cell = screen.cell(row, col);
      FUZZ_CHECK(untouched(cell) && cell.ch == kUntouchedChar,
                 "row %d, column %d outside the print area was written", row, col);
    }
  }
  return 0;
}
