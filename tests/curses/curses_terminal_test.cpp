// CursesTerminal inside the test process, on a pseudo-terminal whose other
// side is rendered by libvterm: keys typed as the terminal encodes them,
// screens checked cell by cell.

#include "curses/curses_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "tests/e2e/harness.h"

namespace korvin {

namespace {

using e2e::CellInfo;
using e2e::Color;

// The two palettes number red and blue the other way round: the Screen has blue as bit 0 and red
// as bit 2, ANSI the reverse. The table swaps those bits, so 1 becomes 4, 6 becomes 3, and 0, 2, 5
// and 7 stay.
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

std::string describe(const Key& key) {
  return "{code " + std::to_string(static_cast<int>(key.code)) + ", ch " + std::to_string(key.ch) +
         ", mods " + std::to_string(key.mods) + "}";
}

std::string utf8_of(std::uint8_t code) {
  std::string out;
  append_utf8(out, cp437_to_unicode(code));
  return out;
}

// What a cell of the Screen should look like on a 256-colour UTF-8 terminal.
CellInfo expected_cell(const Cell& cell, bool colour) {
  // Fields not set below keep the defaults of CellInfo, so a monochrome cell is expected in the
  // terminal's own colours.
  CellInfo info;
  info.text = utf8_of(cell.ch);
  if (colour) {
    // The low three bits choose the hue and bit 3 adds 8 for the bright half of the palette: 14
    // gives kAnsi[6] + 8 = 11. The background has no bright half here, so only three bits of it
    // count.
    info.fg = Color::palette(kAnsi[cell.fg & 7] + (cell.fg & 8));
    info.bg = Color::palette(kAnsi[cell.bg & 7]);
  } else {
    // Without colour, brightness can only be seen as bold, and the hue is dropped.
    info.bold = cell.fg >= 8;
  }
  info.blink = cell.blink;
  return info;
}

// Returns one line for each mismatch and an empty string when all agree, so tests compare the
// result with "" and a failure prints the cells. Only the Screen's own rows and columns are
// visited, which lets it serve for a larger terminal too.
std::string screen_against_model(const e2e::VirtualTerminal& vt, const Screen& screen) {
  std::string out;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const CellInfo want = expected_cell(screen.cell(r, c), screen.color_enabled());
      const CellInfo got = vt.cell(r, c);
      if (!(want == got)) {
        out += "(" + std::to_string(r) + "," + std::to_string(c) + ") " + e2e::describe(want) +
               " against " + e2e::describe(got) + "\n";
      }
    }
  }
  const e2e::CursorInfo cursor = vt.cursor();
  // After a character in the last column the model's cursor stands past the end, where a terminal
  // cannot show it; it is expected in column 80 instead.
  const int col = std::min(screen.cursor_col(), Screen::kCols);
  if (cursor.row != screen.cursor_row() || cursor.col != col) {
    out += "cursor at (" + std::to_string(cursor.row) + "," + std::to_string(cursor.col) + ")\n";
  }
  return out;
}

// Row by row, so on an 80-column terminal index 85 is row 2, column 6.
std::vector<CellInfo> cells_of(const e2e::VirtualTerminal& vt) {
  std::vector<CellInfo> cells;
  for (int r = 1; r <= vt.rows(); ++r) {
    for (int c = 1; c <= vt.cols(); ++c) cells.push_back(vt.cell(r, c));
  }
  return cells;
}

std::string cell_differences(const std::vector<CellInfo>& full,
                             const std::vector<CellInfo>& incremental) {
  std::string out;
  // Stops at the shorter list; a difference in length is reported on its own below.
  for (std::size_t i = 0; i < full.size() && i < incremental.size(); ++i) {
    if (!(full[i] == incremental[i])) {
      out += "cell " + std::to_string(i) + ": full " + e2e::describe(full[i]) + ", incremental " +
             e2e::describe(incremental[i]) + "\n";
    }
  }
  if (full.size() != incremental.size()) out += "sizes differ\n";
  return out;
}

// A screen that uses most of what the console can show.
Screen sample_screen() {
  Screen s;
  s.set_color_enabled(true);
  s.set_print_area();
  s.set_color(15, 1, 0);
  s.clear();
  s.locate(1, 1);
  s.print(" Orifice meter discharge coefficients");
  s.set_color(14, 1, 0);
  s.locate(2, 1);
  // One corner, 78 bars and one corner fill the 80 columns exactly.
  s.print("\xC9" + std::string(78, '\xCD') + "\xBB");
  s.locate(3, 1);
  s.print("\xBA \xC7\xC4\xC4\xB6 ");
  s.locate(3, 80);
  s.print("\xBA");
  s.locate(4, 1);
  s.print("\xC8" + std::string(78, '\xCD') + "\xBC");
  // Every pairing of 16 foregrounds and 8 backgrounds, on rows 6 to 13. Each sample is three
  // characters in a slot of four columns, the last starting at column 61; the remainder by 10
  // keeps the number to one digit.
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      s.set_color(fg, bg, 0);
      s.locate(6 + bg, 1 + fg * 4);
      s.print("A\x82" + std::to_string(fg % 10));
    }
  }
  s.set_color(23, 0, 0);  // blinking light grey
  s.locate(15, 1);
  s.print("blink");
  s.set_color(10, 0, 0);
  // Eight characters from column 73 end exactly in column 80, so the last one lands in the bottom
  // right cell.
  s.locate(25, 73);
  s.print("corner!#");
  // Leaves the cursor away from the last text printed, so a terminal that merely stays where
  // drawing ended fails the cursor check.
  s.locate(20, 41);
  return s;
}

class CursesTerminalTest : public ::testing::Test {
 protected:
  // Runs before any terminal is opened, because opening takes the terminal type and locale from
  // the environment. A test that needs others sets them between this and open_terminal(). The
  // modes are saved here while they are still untouched.
  void SetUp() override {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("TERMINFO");
    tcgetattr(pty_.slave(), &before_);
  }
  void TearDown() override {
    // Closed first, while the pseudo-terminal and the locale setting it was opened with are still
    // there.
    terminal_.reset();
    unsetenv("LC_ALL");
  }

  void open_terminal() {
    std::string error;
    terminal_ = CursesTerminal::open(pty_.slave(), pty_.slave(), error);
    ASSERT_TRUE(terminal_) << error;
    // Feeds the start-up output to the emulator, so it is in the state the terminal asked for
    // before any key is encoded or screen compared.
    render();
  }
  // Moves what the terminal has written so far into the emulator, and keeps a copy in sent_ for
  // tests that count or search bytes. Nothing reaches vt_ until this is called.
  void render() {
    const std::string bytes = pty_.take_output();
    sent_ += bytes;
    vt_.feed(bytes);
  }
  void show(const Screen& screen) {
    terminal_->present(screen);
    render();
  }

  // The next key, without hanging the test when none comes.
  Key next_key() {
    // At most 400 waits of 25 ms, about 10 seconds. Keys are asked for before polling because one
    // may already have been taken off the descriptor, and poll() would not report it. read_key()
    // is called only once a key is known to be there.
    for (int tries = 0; tries < 400; ++tries) {
      if (terminal_->key_waiting()) return terminal_->read_key();
      pollfd p{pty_.slave(), POLLIN, 0};
      poll(&p, 1, 25);
    }
    ADD_FAILURE() << "no key arrived";
    // A value none of the tests expects, so the comparison in the caller fails as well.
    return Key{KeyCode::Other, 0xEE, 0xEE};
  }

  e2e::PtyPair pty_;
  e2e::VirtualTerminal vt_;
  // Declared after pty_, so it is also destroyed before the descriptors it uses.
  std::unique_ptr<CursesTerminal> terminal_;
  termios before_{};
  // Everything written since the test began, or since the test last cleared it; tests measure one
  // step by the growth in size.
  std::string sent_;
};

TEST_F(CursesTerminalTest, NamedKeysArriveAsProgramKeys) {
  open_terminal();
  struct Case {
    e2e::Key key;
    unsigned mods;
    Key expected;
    const char* why;
  };
  // Shift-Tab has a code of its own and carries no modifier, while Enter, Tab and Backspace are
  // expected as plain characters. For the rest the modifier must survive as a flag beside the
  // code.
  const Case cases[] = {
      {e2e::Key::Up, 0, {KeyCode::Up}, "Up"},
      {e2e::Key::Down, 0, {KeyCode::Down}, "Down"},
      {e2e::Key::Left, 0, {KeyCode::Left}, "Left"},
      {e2e::Key::Right, 0, {KeyCode::Right}, "Right"},
      {e2e::Key::Left, e2e::kCtrl, {KeyCode::Left, 0, kModCtrl}, "Ctrl-Left moves by words"},
      {e2e::Key::Right, e2e::kCtrl, {KeyCode::Right, 0, kModCtrl}, "Ctrl-Right"},
      {e2e::Key::Up, e2e::kCtrl, {KeyCode::Up, 0, kModCtrl}, "Ctrl-Up is ignored, not an Up"},
      {e2e::Key::Down, e2e::kCtrl, {KeyCode::Down, 0, kModCtrl}, "Ctrl-Down"},
      {e2e::Key::Left, e2e::kAlt, {KeyCode::Left, 0, kModAlt}, "Alt-Left"},
      {e2e::Key::Up, e2e::kShift, {KeyCode::Up, 0, kModShift}, "Shift-Up"},
      {e2e::Key::Left, e2e::kShift, {KeyCode::Left, 0, kModShift}, "Shift-Left"},
      {e2e::Key::Home, 0, {KeyCode::Home}, "Home"},
      {e2e::Key::End, 0, {KeyCode::End}, "End"},
      {e2e::Key::PageUp, 0, {KeyCode::PageUp}, "PgUp"},
      {e2e::Key::PageDown, 0, {KeyCode::PageDown}, "PgDn"},
      {e2e::Key::Insert, 0, {KeyCode::Insert}, "Ins"},
      {e2e::Key::Delete, 0, {KeyCode::Delete}, "Del"},
      {e2e::Key::Home, e2e::kCtrl, {KeyCode::Home, 0, kModCtrl}, "Ctrl-Home"},
      {e2e::Key::End, e2e::kCtrl, {KeyCode::End, 0, kModCtrl}, "Ctrl-End deletes to the end"},
      {e2e::Key::PageUp, e2e::kCtrl, {KeyCode::PageUp, 0, kModCtrl}, "Ctrl-PgUp"},
      {e2e::Key::PageDown, e2e::kCtrl, {KeyCode::PageDown, 0, kModCtrl}, "Ctrl-PgDn"},
      {e2e::Key::Delete, e2e::kCtrl, {KeyCode::Delete, 0, kModCtrl}, "Ctrl-Del"},
      {e2e::Key::Tab, e2e::kShift, {KeyCode::ShiftTab}, "Shift-Tab"},
      {e2e::Key::Keypad5, 0, {KeyCode::Keypad5}, "the keypad 5"},
      {e2e::Key::Enter, 0, char_key(13), "Enter is 13"},
      {e2e::Key::Tab, 0, char_key(9), "Tab is 9"},
      {e2e::Key::Backspace, 0, char_key(8), "Backspace (DEL on the wire) is 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The emulator encodes the key itself, after being fed the start-up output, so the bytes
    // follow from its own state and not from a table in the test.
    pty_.send(vt_.key_bytes(c.key, c.mods));
    const Key got = next_key();
    EXPECT_EQ(got, c.expected) << describe(got);
  }
}

TEST_F(CursesTerminalTest, FunctionKeysWithEveryModifier) {
  open_terminal();
  struct Group {
    unsigned mods;
    std::uint8_t expected;
    const char* why;
  };
  const Group groups[] = {{0, 0, "plain"},
                          {e2e::kShift, kModShift, "Shift"},
                          {e2e::kCtrl, kModCtrl, "Ctrl"},
                          {e2e::kAlt, kModAlt, "Alt"}};
  for (const Group& g : groups) {
    for (int n = 1; n <= 12; ++n) {
      SCOPED_TRACE(std::string(g.why) + " F" + std::to_string(n));
      pty_.send(vt_.key_bytes(e2e::function_key(n), g.mods));
      const Key got = next_key();
      // The number of the key travels in the character field. Shift-F3 must come as 3 with
      // kModShift, not as some higher function key.
      EXPECT_EQ(got, (Key{KeyCode::Function, static_cast<std::uint8_t>(n), g.expected}))
          << describe(got);
    }
  }
}

TEST_F(CursesTerminalTest, CharactersAndControlKeys) {
  open_terminal();
  struct Case {
    // A std::string and not a char pointer, since the NUL case would otherwise be an empty string.
    std::string bytes;
    Key expected;
    const char* why;
  };
  // The Alt cases for a and 5 split the literal because a hex escape takes every hex digit that
  // follows: "\x1ba" would be one escape, not Esc and a. Accented input is given as UTF-8 and
  // expected as one code page byte: C3 A9 is U+00E9, which is 130.
  const Case cases[] = {
      {"a", char_key('a'), "a letter"},
      {"Z", char_key('Z'), "a capital"},
      {"~", char_key('~'), "the last printable"},
      {std::string(1, '\0'), char_key(0), "Ctrl-2 gives NUL"},
      {"\x01", char_key(1), "Ctrl-A goes into the line"},
      {"\x03", char_key(3), "Ctrl-C is a key in raw mode, not a signal"},
      {"\x08", char_key(8), "Ctrl-H is Backspace"},
      {"\x7f", char_key(8), "DEL is Backspace"},
      {"\x0a", char_key(10), "a lone LF is Ctrl-J, not Enter"},
      {"\x0d", char_key(13), "CR is Enter"},
      {"\x11", char_key(17), "Ctrl-Q is not flow control"},
      {"\x13", char_key(19), "Ctrl-S is not flow control"},
      {"\x16", char_key(22), "Ctrl-V is not literal-next"},
      {"\x1a", char_key(26), "Ctrl-Z does not suspend"},
      {"\x1c", char_key(28), "Ctrl-\\ does not quit"},
      {"\x1d", char_key(29), "Ctrl-]"},
      {"\x1e", char_key(30), "Ctrl-^"},
      {"\x1f", char_key(31), "Ctrl-_"},
      {"\xc3\xa9", char_key(130), "e acute is code page 437's 130"},
      {"\xc2\xbd", char_key(171), "one half is 171"},
      {"\x1b"
       "a",
       Key{KeyCode::Alt, 'a'}, "Alt-a comes as Esc a"},
      {"\x1b"
       "5",
       Key{KeyCode::Alt, '5'}, "Alt-5"},
      {"\x1b-", Key{KeyCode::Alt, '-'}, "Alt-minus"},
      {"\x1b=", Key{KeyCode::Alt, '='}, "Alt-equal"},
      {"\x1b[99~", Key{KeyCode::Other}, "a sequence terminfo does not name is one Other key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    pty_.send(c.bytes);
    const Key got = next_key();
    EXPECT_EQ(got, c.expected) << describe(got);
  }
}

TEST_F(CursesTerminalTest, CharactersWithoutACodePage437GlyphArePassedOver) {
  open_terminal();
  // The euro sign is not in code page 437; the smiley is, but in the control
  // range, where it would act as Ctrl-A.
  pty_.send("\xe2\x82\xac\xe2\x98\xbax");
  // The first key to come out is the x, so neither character before it left a key behind, not even
  // an Other.
  EXPECT_EQ(next_key(), char_key('x'));
}

TEST_F(CursesTerminalTest, LoneEscapeArrivesWithoutMoreBytes) {
  open_terminal();
  pty_.send("\x1b");
  EXPECT_EQ(next_key(), char_key(27));
  // Sent only after the Esc has been read. Had both arrived together they would have been one Alt
  // key, as in the Esc a case above.
  pty_.send("q");
  EXPECT_EQ(next_key(), char_key('q')) << "the q after a finished Esc is no Alt-q";
}

TEST_F(CursesTerminalTest, TypedAheadKeysAreWaitingInOrder) {
  open_terminal();
  pty_.send("ab");
  pty_.send(vt_.key_bytes(e2e::Key::Left));
  EXPECT_EQ(next_key(), char_key('a'));
  // Asked without any wait: b came in the same write as a, so it must be reported at once after a
  // is taken.
  EXPECT_TRUE(terminal_->key_waiting());
  EXPECT_EQ(terminal_->read_key(), char_key('b'));
  EXPECT_EQ(next_key(), Key{KeyCode::Left});
  // The bytes of the Left sequence are used up; none is left to appear as a key.
  EXPECT_FALSE(terminal_->key_waiting());
}

TEST_F(CursesTerminalTest, InterruptSignalIsCtrlBreak) {
  open_terminal();
  // raise() returns only after the handler has run, so the key can be asked for directly, with no
  // polling.
  raise(SIGINT);
  EXPECT_TRUE(terminal_->key_waiting());
  EXPECT_EQ(terminal_->read_key(), Key{KeyCode::CtrlBreak});
  // The break is delivered once; the next key is the ordinary one.
  pty_.send("k");
  EXPECT_EQ(next_key(), char_key('k'));
}

TEST_F(CursesTerminalTest, ScreenIsDrawnInPcColoursAndGlyphs) {
  open_terminal();
  const Screen screen = sample_screen();
  show(screen);
  EXPECT_EQ(screen_against_model(vt_, screen), "");
  // Each of these glyphs is three bytes in UTF-8, so the length to compare is taken from the
  // literal: 9 bytes for 3 columns.
  EXPECT_EQ(vt_.row(2).substr(0, std::string("╔══").size()), "╔══");
  EXPECT_EQ(vt_.cell(25, 80).text, "#") << "the bottom right cell is drawn too";
}

TEST_F(CursesTerminalTest, MonochromeUsesTheTerminalsDefaultColours) {
  open_terminal();
  Screen screen;
  screen.set_print_area();
  screen.locate(10, 5);
  screen.print("plain text");
  show(screen);
  EXPECT_EQ(screen_against_model(vt_, screen), "");
  // Checked by name as well, because the model comparison only relies on the defaults of CellInfo.
  EXPECT_EQ(vt_.cell(10, 5).fg, Color::default_color());
  EXPECT_EQ(vt_.cell(10, 5).bg, Color::default_color());
}

TEST_F(CursesTerminalTest, AChangeSendsLittleAndRendersAsAFullRedraw) {
  open_terminal();
  // Each step changes the screen the way the program does; after each one,
  // what was sent must leave the terminal exactly as a fresh full draw of
  // the same screen does.
  std::vector<Screen> steps;
  // Each push_back stores a copy, so the later changes to s leave the earlier steps as they were.
  Screen s = sample_screen();
  steps.push_back(s);
  s.set_color(14, 1, 0);
  s.locate(8, 31);
  // The field is blanked and then rewritten between two presents. Only the net change of at most 8
  // cells, columns 31 to 38, should cost output.
  s.print("        ");
  s.locate(8, 31);
  s.print(" 0.6055 ");
  steps.push_back(s);
  s.set_color(3, 0, 0);
  // Printing starts on the last row of the area 10 to 20, so the lines scroll that part while the
  // rows around it stay.
  s.set_print_area(10, 20);
  s.locate(20, 1);
  for (int i = 0; i < 5; ++i) s.print_line("scrolling row " + std::to_string(i));
  steps.push_back(s);
  // Turning colour off changes how cells look even where their contents are the same, so an update
  // that compares characters alone would leave old colours on the terminal.
  s.set_color_enabled(false);
  s.set_print_area();
  s.locate(5, 1);
  s.print("monochrome now \xDB\xB0");
  steps.push_back(s);
  s.set_color_enabled(true);
  s.set_print_area();
  s.set_color(14, 1, 0);
  s.clear();
  s.locate(25, 1);
  s.print(std::string(80, 'x'));  // cursor in the pending-wrap state
  steps.push_back(s);

  std::vector<std::vector<CellInfo>> incremental;
  std::vector<std::size_t> bytes;
  for (const Screen& step : steps) {
    // The size before and after gives the cost of this step alone, without the start-up output.
    const std::size_t before = sent_.size();
    show(step);
    bytes.push_back(sent_.size() - before);
    incremental.push_back(cells_of(vt_));
    EXPECT_EQ(screen_against_model(vt_, step), "");
  }
  // Only one CursesTerminal can be open at a time, so this one must go before the loop below opens
  // its own.
  terminal_.reset();

  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    e2e::PtyPair fresh_pty;
    e2e::VirtualTerminal fresh;
    std::string error;
    auto full = CursesTerminal::open(fresh_pty.slave(), fresh_pty.slave(), error);
    ASSERT_TRUE(full) << error;
    full->present(steps[i]);
    fresh.feed(fresh_pty.take_output());
    // Compared with the incremental result first and then with the model: the first finds
    // leftovers from earlier steps, the second an error common to both ways of drawing.
    EXPECT_EQ(cell_differences(cells_of(fresh), incremental[i]), "");
    EXPECT_EQ(screen_against_model(fresh, steps[i]), "");
    full.reset();
  }
  // The screen has 2000 cells. The limits of 40 and 1500 bytes lie far apart, so a step that
  // redraws everything cannot pass for a small one.
  EXPECT_LT(bytes[1], 40u) << "one field of 8 cells";
  EXPECT_GT(bytes[0], 1500u) << "the first screen is drawn whole";
}

TEST_F(CursesTerminalTest, RepaintSendsTheWholeScreenAgain) {
  open_terminal();
  const Screen screen = sample_screen();
  show(screen);
  // Taken after the first drawing, so that only what repaint() sends is counted. The Screen has
  // not changed, so an ordinary update would have little to send.
  const std::size_t first = sent_.size();
  terminal_->repaint();
  render();
  EXPECT_GT(sent_.size() - first, 1500u);
  EXPECT_EQ(screen_against_model(vt_, screen), "");
}

TEST_F(CursesTerminalTest, CursorShapeFollowsTheEditor) {
  open_terminal();
  Screen screen;
  screen.locate(20, 42);
  struct Case {
    CursorShape shape;
    bool visible;
    e2e::CursorShape drawn;
    const char* why;
  };
  // The third case returns to the first shape, which shows that the block can be undone as well as
  // set.
  const Case cases[] = {
      {CursorShape::Underline, true, e2e::CursorShape::Underline, "overwrite mode"},
      {CursorShape::Block, true, e2e::CursorShape::Block, "insert mode"},
      {CursorShape::Underline, true, e2e::CursorShape::Underline, "back to overwrite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Set before present(), so the shape and the position are checked together after one drawing.
    terminal_->set_cursor(c.shape);
    show(screen);
    EXPECT_TRUE(vt_.cursor().visible);
    EXPECT_EQ(vt_.cursor().shape, c.drawn);
    EXPECT_EQ(vt_.cursor().row, 20);
    EXPECT_EQ(vt_.cursor().col, 42);
    terminal_->set_cursor(CursorShape::Hidden);
    // No present() comes between, so hiding must send its own output and not wait for the next
    // drawing.
    render();
    EXPECT_FALSE(vt_.cursor().visible) << "hidden at once, while the key is handled";
  }
}

TEST_F(CursesTerminalTest, PendingWrapCursorIsShownInColumn80) {
  open_terminal();
  Screen screen;
  screen.locate(7, 1);
  screen.print(std::string(80, 'w'));
  // Makes sure the cursor really is in the state under test; a cursor already at 80 would prove
  // nothing.
  ASSERT_EQ(screen.cursor_col(), Screen::kPastEnd);
  terminal_->set_cursor(CursorShape::Underline);
  show(screen);
  EXPECT_EQ(vt_.cursor().row, 7);
  EXPECT_EQ(vt_.cursor().col, 80);
}

TEST_F(CursesTerminalTest, RestoreLeavesTheScreenAndTheModes) {
  open_terminal();
  termios during{};
  tcgetattr(pty_.slave(), &during);
  // An empty result means equal modes. Without this check the comparison after restore() would
  // also pass if the modes had never been changed.
  EXPECT_NE(e2e::mode_differences(before_, during), "") << "raw mode while running";
  Screen screen = sample_screen();
  // The text and the cursor stay on row 20, which is why the cursor is expected on row 21 after
  // restore().
  screen.locate(20, 41);
  screen.print("b = 0.55*Break*");
  terminal_->set_cursor(CursorShape::Block);
  show(screen);
  terminal_->restore();
  render();
  termios after{};
  tcgetattr(pty_.slave(), &after);
  EXPECT_EQ(e2e::mode_differences(before_, after), "");
  EXPECT_FALSE(vt_.alternate_screen());
  // sent_ holds everything from the opening on, so a switch at any moment of the session would be
  // found.
  EXPECT_EQ(sent_.find("\x1b[?1049h"), std::string::npos) << "no switch to the alternate screen";
  EXPECT_NE(vt_.row(20).find("b = 0.55*Break*"), std::string::npos) << "the screen stays";
  EXPECT_EQ(vt_.cursor().row, 21) << "the shell goes on below the last output";
  EXPECT_EQ(vt_.cursor().col, 1);
  EXPECT_TRUE(vt_.cursor().visible);
  EXPECT_EQ(vt_.cursor().shape, e2e::CursorShape::Block) << "the terminal's own shape again";
  // render() has already emptied the pseudo-terminal, so any output read after this comes from the
  // second call.
  terminal_->restore();
  EXPECT_EQ(pty_.take_output(), "") << "a second restore does nothing";
}

TEST_F(CursesTerminalTest, RestoreAfterAClearLeavesTheCursorHome) {
  open_terminal();
  Screen screen = sample_screen();
  screen.set_print_area();
  screen.clear();
  show(screen);
  terminal_->restore();
  render();
  // Clearing has put the cursor at the top of an empty screen. Here restore() must not move it to
  // the row below, as it does when there is text.
  EXPECT_EQ(vt_.cursor().row, 1);
  EXPECT_EQ(vt_.cursor().col, 1);
}

TEST_F(CursesTerminalTest, BeepRingsTheBell) {
  open_terminal();
  terminal_->beep();
  render();
  EXPECT_EQ(vt_.bells(), 1);
}

// Hiding and showing the cursor keep its shape, so the shape goes out only
// when it changes: each key echo costs no DECSCUSR of its own.
TEST_F(CursesTerminalTest, CursorShapeIsSentOnlyWhenItChanges) {
  open_terminal();
  Screen screen;
  screen.locate(20, 41);
  // Counts the places where the sequence occurs by searching again from one byte after each find.
  const auto count = [](const std::string& bytes, const std::string& what) {
    int n = 0;
    for (auto at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
    return n;
  };
  struct Case {
    CursorShape shape;
    int underlines, blocks;  // DECSCUSR sequences sent for this echo
    const char* why;
  };
  const Case cases[] = {
      {CursorShape::Underline, 1, 0, "the first visible cursor gets its shape"},
      {CursorShape::Underline, 0, 0, "the same shape again: none"},
      {CursorShape::Underline, 0, 0, "and again"},
      {CursorShape::Block, 0, 1, "insert mode: the block"},
      {CursorShape::Block, 0, 0, "still the block"},
      {CursorShape::Underline, 1, 0, "back to the underline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Starts each count afresh; for the first case it also discards the start-up output.
    sent_.clear();
    // Changes a cell and moves the cursor, so every pass has something to draw even when the shape
    // stays the same.
    screen.put_char('5');
    terminal_->set_cursor(c.shape);
    show(screen);
    terminal_->set_cursor(CursorShape::Hidden);
    render();
    // In DECSCUSR, 3 is the blinking underline and 1 the blinking block.
    EXPECT_EQ(count(sent_, "\x1b[3 q"), c.underlines);
    EXPECT_EQ(count(sent_, "\x1b[1 q"), c.blocks);
    EXPECT_FALSE(vt_.cursor().visible);
  }
  // The last case already used this shape, so the emulator must still have it after the cursor was
  // hidden and is shown again.
  terminal_->set_cursor(CursorShape::Underline);
  show(screen);
  EXPECT_TRUE(vt_.cursor().visible);
  EXPECT_EQ(vt_.cursor().shape, e2e::CursorShape::Underline) << "the kept shape is the one shown";
}

TEST_F(CursesTerminalTest, ShrinkingShowsANoticeAndGrowingRedrawsAll) {
  open_terminal();
  const Screen screen = sample_screen();
  terminal_->set_cursor(CursorShape::Underline);
  show(screen);

  pty_.resize(20, 70);
  // The two sizes are separate: the pseudo-terminal tells the program, the emulator needs its own
  // for drawing.
  vt_.resize(20, 70);
  raise(SIGWINCH);
  // This call is also where the resize is acted on: the notice is there to render right after it,
  // with no present() in between.
  EXPECT_FALSE(terminal_->key_waiting()) << "a resize is no key";
  render();
  EXPECT_EQ(vt_.row(1).substr(0, 36), "korvin needs a terminal of at least ");
  EXPECT_NE(vt_.text().find("80 x 25"), std::string::npos);
  EXPECT_EQ(vt_.row(2), std::string(70, ' ')) << "one line only";
  EXPECT_FALSE(vt_.cursor().visible);

  Screen changed = screen;
  changed.locate(12, 1);
  changed.print("typed while small");
  // Presented while nothing of it can be shown. It has to be remembered, since it is what must
  // appear when the terminal grows.
  show(changed);
  EXPECT_EQ(vt_.row(12), std::string(70, ' ')) << "nothing of the screen while too small";
  const int bells = vt_.bells();
  pty_.send("b.5\r");
  // Up to 20 waits of 10 ms give the bytes time to arrive and be dropped. next_key() cannot be
  // used because it reports a failure when no key comes.
  for (int tries = 0; tries < 20 && !terminal_->key_waiting(); ++tries) {
    pollfd p{pty_.slave(), POLLIN, 0};
    poll(&p, 1, 10);
  }
  EXPECT_FALSE(terminal_->key_waiting()) << "keys typed unseen are dropped";
  render();
  // Four keys were sent and one bell is expected, so the bell goes with the batch and not with
  // each key.
  EXPECT_EQ(vt_.bells(), bells + 1) << "one bell for the batch";
  pty_.send("\x03");
  EXPECT_EQ(next_key(), char_key(3)) << "Ctrl-C still arrives";

  pty_.resize(25, 80);
  vt_.resize(25, 80);
  raise(SIGWINCH);
  EXPECT_FALSE(terminal_->key_waiting());
  render();
  // Compared with changed and not with screen, although no present() has followed the growth.
  EXPECT_EQ(screen_against_model(vt_, changed), "") << "the last screen, whole";
  EXPECT_TRUE(vt_.cursor().visible);
}

TEST_F(CursesTerminalTest, LargerTerminalShowsTheScreenAtTheTopLeft) {
  // The fixture's own terminal is never opened here, which leaves this one free to open.
  e2e::PtyPair big(30, 100);
  e2e::VirtualTerminal vt(30, 100);
  std::string error;
  auto terminal = CursesTerminal::open(big.slave(), big.slave(), error);
  ASSERT_TRUE(terminal) << error;
  const Screen screen = sample_screen();
  terminal->present(screen);
  vt.feed(big.take_output());
  EXPECT_EQ(screen_against_model(vt, screen), "");
  EXPECT_EQ(vt.row(26), std::string(100, ' '));
  // row() returns bytes, and 80 is the right offset only because row 1 is plain ASCII; the frame
  // on row 2 takes three bytes a column.
  EXPECT_EQ(vt.row(1).substr(80), std::string(20, ' '));
}

TEST_F(CursesTerminalTest, EightColourTerminalShowsBrightAsBold) {
  // Replaces the type chosen in SetUp and so must come before open_terminal().
  setenv("TERM", "xterm", 1);
  open_terminal();
  Screen screen;
  screen.set_color_enabled(true);
  screen.set_color(14, 1, 0);
  screen.locate(3, 3);
  screen.print("Y");
  screen.set_color(2, 0, 0);
  screen.print("g");
  show(screen);
  // Colour 14 is 6 plus the bright bit: kAnsi[6] is 3, and the bright bit must show as bold
  // instead of palette 11. screen_against_model() expects the 256-colour form, so the cells are
  // checked one by one.
  EXPECT_EQ(vt_.cell(3, 3).fg, Color::palette(3));
  EXPECT_EQ(vt_.cell(3, 3).bg, Color::palette(4));
  EXPECT_TRUE(vt_.cell(3, 3).bold);
  EXPECT_EQ(vt_.cell(3, 4).fg, Color::palette(2));
  EXPECT_FALSE(vt_.cell(3, 4).bold);
}

TEST_F(CursesTerminalTest, LocaleWithoutUtf8DrawsLinesWithTheTerminalsLineDrawing) {
  // Must come before open_terminal(), in place of the UTF-8 locale from SetUp.
  setenv("LC_ALL", "C", 1);
  open_terminal();
  Screen screen;
  screen.locate(2, 1);
  screen.print("\xC9\xCD\xBB\xBA\xC7\xC4\xB6\xC8\xBC|\x82|");
  screen.locate(4, 1);
  screen.print("\xC8" + std::string(78, '\xCD') + "\xBC");
  show(screen);
  EXPECT_EQ(vt_.row(2).substr(0, std::string("┌─┐│├─┤└┘|?|").size()), "┌─┐│├─┤└┘|?|");
  EXPECT_EQ(vt_.cell(4, 1).text, "└");
  EXPECT_EQ(vt_.cell(4, 79).text, "─");
  EXPECT_EQ(vt_.cell(4, 80).text, "┘") << "a run of one line character up to the last column";
}

TEST_F(CursesTerminalTest, TooSmallAtStartIsRefusedUntouched) {
  struct Case {
    int rows, cols;
    const char* message;
    const char* why;
  };
  // Sizes are given here as rows, then columns, while the message names columns first: {24, 80}
  // reads "80 x 24".
  const Case cases[] = {
      {24, 80, "korvin: needs a terminal of at least 80 x 25, this one is 80 x 24", "a row short"},
      {25, 79, "korvin: needs a terminal of at least 80 x 25, this one is 79 x 25",
       "a column short"},
      {20, 70, "korvin: needs a terminal of at least 80 x 25, this one is 70 x 20", "both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::PtyPair small(c.rows, c.cols);
    termios before{};
    tcgetattr(small.slave(), &before);
    std::string error;
    EXPECT_EQ(CursesTerminal::open(small.slave(), small.slave(), error), nullptr);
    EXPECT_EQ(error, c.message);
    // The refusal must come before anything is written and, as checked below, before the modes are
    // changed.
    EXPECT_EQ(small.take_output(), "");
    termios after{};
    tcgetattr(small.slave(), &after);
    EXPECT_EQ(e2e::mode_differences(before, after), "");
  }
}

TEST_F(CursesTerminalTest, NoTerminalIsRefused) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string error;
  // Each side is tested on its own: first a pipe as input with a real terminal as output, then the
  // reverse.
  EXPECT_EQ(CursesTerminal::open(fds[0], pty_.slave(), error), nullptr);
  EXPECT_EQ(error, "korvin: needs an interactive terminal");
  // Cleared so that the second message can only come from the second call.
  error.clear();
  EXPECT_EQ(CursesTerminal::open(pty_.slave(), fds[1], error), nullptr);
  EXPECT_EQ(error, "korvin: needs an interactive terminal");
  close(fds[0]);
  close(fds[1]);
}

TEST_F(CursesTerminalTest, UnusableTerminalTypesAreRefused) {
  struct Case {
    const char* term;
    const char* message;
    const char* why;
  };
  const Case cases[] = {
      {"no-such-terminal", "korvin: unknown terminal type \"no-such-terminal\"", "unknown"},
      {"dumb", "korvin: the terminal type \"dumb\" cannot place the cursor", "no addressing"},
      {"", "korvin: TERM is not set, so the terminal type is unknown", "empty TERM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    setenv("TERM", c.term, 1);
    std::string error;
    EXPECT_EQ(CursesTerminal::open(pty_.slave(), pty_.slave(), error), nullptr);
    EXPECT_EQ(error, c.message);
  }
  // One check after the loop covers all three attempts, since output would have stayed in the
  // pseudo-terminal.
  EXPECT_EQ(pty_.take_output(), "");
}

TEST_F(CursesTerminalTest, OnlyOneTerminalAtATime) {
  open_terminal();
  // A second, separate pseudo-terminal, so the refusal is about the process and not about sharing
  // a descriptor.
  e2e::PtyPair other;
  std::string error;
  EXPECT_EQ(CursesTerminal::open(other.slave(), other.slave(), error), nullptr);
  EXPECT_EQ(error, "korvin: the terminal is already in use");
}

}  // namespace

}  // namespace korvin
