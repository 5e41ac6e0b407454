/*
 * Drives the line editor behind console_read_line through a fake terminal and checks the delivered
 * line along with the screen, the cursor and the bells. A test places the cursor with attach_at,
 * queues keys with feed and only then calls console_read_line, which consumes them. A pause in the
 * queue makes the editor wait, and the terminal keeps a frame of the screen at that moment for
 * later comparison. The console is state shared by the tests, so they attach a terminal of their
 * own first. Ctrl-C ends the program and is therefore tested in a child process.
 */
#include "entry/read_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "tests/support/fake_terminal.h"

namespace korvin {

namespace {

// The middle field of Key stays 0 for these keys; fn puts the number of the function key there and
// alt puts the character.
constexpr Key named(KeyCode code, std::uint8_t mods = 0) { return Key{code, 0, mods}; }
// Maps 'A' to 1 and 'Z' to 26, so the letter must be a capital. ctrl('H') is 8 and ctrl('I') is 9,
// the same keys as kBackspace and kTab below; a small 'a' would give 33, an exclamation mark.
constexpr Key ctrl(char letter) { return char_key(static_cast<std::uint8_t>(letter - 'A' + 1)); }
constexpr Key fn(std::uint8_t n, std::uint8_t mods = 0) { return Key{KeyCode::Function, n, mods}; }
constexpr Key alt(char ch) { return Key{KeyCode::Alt, static_cast<std::uint8_t>(ch), 0}; }

constexpr Key kEnter = char_key(13);
constexpr Key kBackspace = char_key(8);
constexpr Key kTab = char_key(9);
constexpr Key kEsc = char_key(27);
constexpr Key kLeft = named(KeyCode::Left);
constexpr Key kRight = named(KeyCode::Right);
constexpr Key kHome = named(KeyCode::Home);
constexpr Key kEnd = named(KeyCode::End);
constexpr Key kIns = named(KeyCode::Insert);
constexpr Key kDel = named(KeyCode::Delete);
constexpr Key kCtrlLeft = named(KeyCode::Left, kModCtrl);
constexpr Key kCtrlRight = named(KeyCode::Right, kModCtrl);
constexpr Key kCtrlEnd = named(KeyCode::End, kModCtrl);

// The user stops typing here: the editor waits, shows the screen and the cursor.
struct Pause {};
constexpr Pause kPause;

// One step of what the user does. The constructors are left implicit so that a braced list can mix
// texts, keys and pauses, as in {"abc", kHome, "x"}.
struct Input {
  enum class Kind { Text, Key, Pause };
  // Needed beside the std::string constructor: going from a literal to std::string and on to Input
  // would take two user-defined conversions, and the language applies only one implicitly.
  Input(const char* t) : text(t) {}
  Input(std::string t) : text(std::move(t)) {}
  Input(Key k) : kind(Kind::Key), key(k) {}
  Input(Pause) : kind(Kind::Pause) {}
  // The two text constructors rely on this default, since they do not set the kind themselves.
  Kind kind = Kind::Text;
  std::string text;
  // Has a meaning only when kind is Kind::Key.
  Key key;
};

// Only queues the steps, in order. Nothing is edited until console_read_line runs, so a list
// normally has to end with kEnter; a read that runs out of keys throws KeysExhausted.
void feed(FakeTerminal& terminal, const std::vector<Input>& inputs) {
  for (const Input& input : inputs) {
    switch (input.kind) {
      case Input::Kind::Text:
        terminal.type(input.text);
        break;
      case Input::Kind::Key:
        terminal.press(input.key);
        break;
      case Input::Kind::Pause:
        terminal.pause();
        break;
    }
  }
}

// The entry field as the command cycle leaves it: print area all 25 rows,
// cursor just right of the prompt text.
void attach_at(FakeTerminal& terminal, int row, int col, int bottom = 25) {
  console_attach(terminal);
  console_set_print_area(1, bottom);
  console_locate(row, col);
}

// Where the screen cursor stands, counted in characters from column 42 of
// row 20: the cursor index of a line read in the entry field.
int index_shown(const Screen& screen) {
  // Holds only for a line that starts in row 20, column 42 and has not scrolled. Row 21, column 1
  // gives 80 + 1 - 42 = 39, the first index after the 39 characters that fit in row 20. Index 255
  // falls in row 23, column 57, so even a full line stays clear of the bottom row.
  return (screen.cursor_row() - 20) * Screen::kCols + screen.cursor_col() - 42;
}

// Insert mode as the cursor shows it at the latest wait.
bool insert_shown(const FakeTerminal& terminal) {
  // Walks backwards and skips Hidden, because the cursor is hidden again after each wait and the
  // last entry would say nothing about the mode.
  for (auto it = terminal.cursor_history.rbegin(); it != terminal.cursor_history.rend(); ++it) {
    if (*it != CursorShape::Hidden) return *it == CursorShape::Block;
  }
  // Records the failure without stopping the test, so the false returned below cannot pass for a
  // real overwrite cursor.
  ADD_FAILURE() << "the cursor was never shown";
  return false;
}

// Reads raw character codes from one row, with rows and columns counted from 1. It does not go on
// to the next row, so col + count - 1 must not exceed 80.
std::string cells(const Screen& screen, int row, int col, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>(screen.cell(row, col + i).ch));
  return out;
}

// Each character shows its own index modulo 10, so a text shifted by one cell on the screen cannot
// match by chance.
std::string digits(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>('0' + i % 10));
  return out;
}

// Each case is typed, then the user pauses (the state at that wait is what is
// checked), then presses Enter.
struct Case {
  std::vector<Input> keys;
  // What remains after Enter has trimmed the outer blanks, so it can be shorter than the cursor
  // index: "ab" followed by Right leaves the cursor at 3 but delivers "ab".
  std::string line;  // delivered
  int cursor;        // cursor index at the pause
  bool insert;       // insert mode at the pause
  // Bells over the whole case and not just at the pause.
  int bells;
  const char* why;
};

TEST(ReadLine, EditingKeys) {
  // A line holds at most 255 characters. Waiting characters go in as batches of up to 16, and a
  // batch that does not fit is refused whole: after 250 characters, ten more add nothing and ring
  // once. After 239, seventeen more split into 16, which reach 255 exactly, and one that is
  // refused. The kPause in these rows keeps the first text out of the batch under test.
  const std::string a255(255, 'a');
  // clang-format off
  const Case cases[] = {
      {{"b = 0.55"}, "b = 0.55", 8, false, 0, "typing appends in overwrite mode"},
      {{"abc", kHome, "x"}, "xbc", 1, false, 0, "overwrite replaces the character under the cursor"},
      {{"abc", kHome, kIns, "x"}, "xabc", 1, true, 0, "insert mode shifts the rest right"},
      {{"abc", kHome, ctrl('R'), "xy"}, "xyabc", 2, true, 0, "Ctrl-R is Ins"},
      {{"abc", kIns, kIns, kHome, "x"}, "xbc", 1, false, 0, "Ins again is overwrite again"},
      {{"abc", kIns, kLeft, "x"}, "abx", 3, false, 0, "Left switches insert mode off"},
      {{"abc", kBackspace}, "ab", 2, false, 0, "Backspace at the end"},
      {{"abc", kLeft, kBackspace}, "ac", 1, false, 0, "Backspace deletes left of the cursor"},
      {{"abc", kHome, kBackspace}, "bc", 0, false, 0, "Backspace at the start deletes under it"},
      {{kBackspace, "x"}, "x", 1, false, 0, "Backspace on an empty line does nothing"},
      {{"abc", kLeft, ctrl('H')}, "ac", 1, false, 0, "Ctrl-H is Backspace"},
      {{"abc", char_key(127)}, "ab", 2, false, 0, "DEL from a terminal's Backspace key"},
      {{"abc", kIns, kHome, kIns, kBackspace}, "bc", 0, true, 0, "Backspace keeps insert mode"},
      {{"abc", kHome, kDel}, "bc", 0, false, 0, "Del deletes under the cursor"},
      {{"abc", kDel}, "abc", 3, false, 0, "Del at the end does nothing"},
      {{"ab", kLeft, kLeft, kLeft, "x"}, "xb", 1, false, 0, "Left at the start does nothing"},
      {{"abc", char_key(29), "x"}, "abx", 3, false, 0, "Ctrl-] is Left"},
      {{"abc", named(KeyCode::Left, kModShift), "x"}, "abx", 3, false, 0, "Shift-Left is Left"},
      {{"abc", kHome, kRight, "x"}, "axc", 2, false, 0, "Right moves over a character"},
      {{"ab", kRight, "c"}, "ab c", 4, false, 0, "Right at the end types a blank"},
      {{"ab", kRight}, "ab", 3, false, 0, "the blank of Right is trimmed when nothing follows"},
      {{"abc", kHome, char_key(28), "x"}, "axc", 2, false, 0, "Ctrl-\\ is Right"},
      {{"abc def", kCtrlLeft}, "abc def", 4, false, 0, "Ctrl-Left from the end"},
      {{"abc def", kCtrlLeft, kCtrlLeft}, "abc def", 0, false, 0, "Ctrl-Left twice"},
      {{"abc def", kLeft, kCtrlLeft}, "abc def", 4, false, 0, "Ctrl-Left inside a word"},
      {{"ab. cd", kCtrlLeft, kCtrlLeft}, "ab. cd", 0, false, 0, "separators are passed first"},
      {{"x1.y2", kCtrlLeft}, "x1.y2", 3, false, 0, "digits are word characters, '.' is not"},
      {{"ab  --", kCtrlLeft}, "ab  --", 0, false, 0, "Ctrl-Left over separators only"},
      {{"abc", kHome, kCtrlLeft}, "abc", 0, false, 0, "Ctrl-Left at the start"},
      {{"abc def", ctrl('B')}, "abc def", 4, false, 0, "Ctrl-B is Ctrl-Left"},
      {{"abc def", kHome, kCtrlRight}, "abc def", 4, false, 0, "Ctrl-Right to the next word"},
      {{"abc def", kHome, kCtrlRight, kCtrlRight}, "abc def", 7, false, 0,
       "Ctrl-Right after the last word goes to the end"},
      {{"abc def", kHome, kRight, kCtrlRight}, "abc def", 4, false, 0, "Ctrl-Right inside a word"},
      {{"a\x82z", kHome, kCtrlRight}, "a\x82z", 2, false, 0, "a letter outside A to Z separates"},
      {{"abc def", kHome, ctrl('F')}, "abc def", 4, false, 0, "Ctrl-F is Ctrl-Right"},
      {{"abc", ctrl('K'), "x"}, "xbc", 1, false, 0, "Ctrl-K is Home"},
      {{"abc", kHome, kEnd, "x"}, "abcx", 4, false, 0, "End"},
      {{"abc", kHome, ctrl('N')}, "abc", 3, false, 0, "Ctrl-N is End"},
      {{"abcdef", kHome, kRight, kRight, kCtrlEnd}, "ab", 2, false, 0, "Ctrl-End cuts the rest"},
      {{"abcdef", kLeft, ctrl('E')}, "abcde", 5, false, 0, "Ctrl-E is Ctrl-End"},
      {{"abc", kEsc, "x"}, "x", 1, false, 0, "Esc deletes the whole line"},
      {{"abc", kLeft, ctrl('U')}, "", 0, false, 0, "Ctrl-U is Esc"},
      {{"abc", kTab, "x"}, "abc     x", 9, false, 0, "Tab at index 3 types 5 blanks"},
      {{"abcdefgh", kTab, "x"}, "abcdefgh        x", 17, false, 0, "Tab at index 8 types 8"},
      {{"abc", ctrl('I'), "x"}, "abc     x", 9, false, 0, "Ctrl-I is Tab"},
      {{"abcdefghij", kHome, kRight, kTab}, "a       ij", 8, false, 0, "Tab overwrites"},
      {{"ab", kHome, kRight, kIns, kTab}, "a       b", 8, true, 0, "Tab in insert mode inserts"},
      {{"ab", ctrl('J'), "c"}, "abc", 3, false, 0, "Ctrl-J does nothing"},
      {{"a", ctrl('A'), ctrl('D'), ctrl('O'), ctrl('P'), ctrl('Q'), ctrl('S'), ctrl('V'),
        ctrl('W'), ctrl('X'), ctrl('Y'), ctrl('Z')},
       "a\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a", 12, false, 0,
       "these control characters go into the line"},
      {{"abc", kHome, "xy", kEnd, "z"}, "xycz", 4, false, 0,
       "typed-ahead characters are put in before the next editing key"},
      {{a255, kPause, "b"}, a255, 255, false, 1, "a 256th character is refused"},
      {{a255, kHome, kIns, "b"}, a255, 0, true, 1, "insertion into a full line is refused"},
      {{a255, kHome, "b"}, "b" + a255.substr(1), 1, false, 0, "overwrite in a full line is fine"},
      {{a255, kRight}, a255, 255, false, 1, "Right at the end of a full line is refused"},
      {{a255.substr(0, 247), kTab}, a255.substr(0, 247), 248, false, 0,
       "Tab at 247 types one blank"},
      {{a255.substr(0, 248), kTab}, a255.substr(0, 248), 248, false, 1,
       "Tab at 248 would end at 256"},
      {{a255.substr(0, 250), kTab}, a255.substr(0, 250), 250, false, 1,
       "a Tab that would pass 255 is refused whole"},
      {{a255.substr(0, 250), kPause, "bcdefghijk"}, a255.substr(0, 250), 250, false, 1,
       "a typed-ahead batch that would pass 255 is refused whole, with one bell"},
      {{a255.substr(0, 239), kPause, std::string(17, 'b')},
       a255.substr(0, 239) + std::string(16, 'b'), 255, false, 1,
       "a typed-ahead batch holds at most 16 characters"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new terminal for each case, so that frames, cursor history and bells start empty.
    FakeTerminal terminal;
    attach_at(terminal, 20, 41);
    feed(terminal, c.keys);
    // Enter comes after this pause, so the last frame shows the state the keys left behind and not
    // that after completion.
    terminal.pause();
    terminal.press(kEnter);
    EXPECT_EQ(console_read_line(" "), c.line);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(terminal.frames.empty());
    EXPECT_EQ(index_shown(terminal.frames.back()), c.cursor);
    EXPECT_EQ(insert_shown(terminal), c.insert);
    EXPECT_EQ(terminal.beeps, c.bells);
  }
}

// Every key of the key table from one state: "abcd" with the cursor on 'c' in
// insert mode. What it does to the line, the cursor and the insert mode.
TEST(ReadLine, EachKeyFromTheMiddleOfALineInInsertMode) {
  struct KeyCase {
    Key key;
    const char* line;
    int cursor;
    bool insert;
    int bells;
    const char* why;
  };
  // A row that rings leaves line, cursor and insert mode as they were. Silent rows are of two
  // kinds: keys that are ignored and keep insert mode, and keys that act. The movement keys end
  // insert mode even where the line stays the same. The literal for Ctrl-A is split because c and
  // d are hexadecimal digits and would be read as part of the \x01 escape.
  const KeyCase cases[] = {
      {char_key('x'), "abxcd", 3, true, 0, "a character"},
      {ctrl('A'),
       "ab\x01"
       "cd",
       3, true, 0, "Ctrl-A as a character"},
      {kBackspace, "acd", 1, true, 0, "Backspace"},
      {kDel, "abd", 2, true, 0, "Del"},
      {kTab, "ab      cd", 8, true, 0, "Tab"},
      {kLeft, "abcd", 1, false, 0, "Left"},
      {kRight, "abcd", 3, false, 0, "Right"},
      {char_key(29), "abcd", 1, false, 0, "Ctrl-]"},
      {char_key(28), "abcd", 3, false, 0, "Ctrl-\\"},
      {kCtrlLeft, "abcd", 0, false, 0, "Ctrl-Left"},
      {kCtrlRight, "abcd", 4, false, 0, "Ctrl-Right"},
      {ctrl('B'), "abcd", 0, false, 0, "Ctrl-B"},
      {ctrl('F'), "abcd", 4, false, 0, "Ctrl-F"},
      {kHome, "abcd", 0, false, 0, "Home"},
      {kEnd, "abcd", 4, false, 0, "End"},
      {ctrl('K'), "abcd", 0, false, 0, "Ctrl-K"},
      {ctrl('N'), "abcd", 4, false, 0, "Ctrl-N"},
      {kCtrlEnd, "ab", 2, false, 0, "Ctrl-End"},
      {ctrl('E'), "ab", 2, false, 0, "Ctrl-E"},
      {kEsc, "", 0, false, 0, "Esc"},
      {ctrl('U'), "", 0, false, 0, "Ctrl-U"},
      {kIns, "abcd", 2, false, 0, "Ins toggles"},
      {ctrl('R'), "abcd", 2, false, 0, "Ctrl-R toggles"},
      {ctrl('J'), "abcd", 2, false, 0, "Ctrl-J does nothing but ends insert mode"},
      {ctrl('T'), "abcd", 2, true, 0, "Ctrl-T: no reminder line"},
      {fn(1), "abcd", 2, true, 0, "F1 does nothing"},
      {fn(12), "abcd", 2, true, 0, "F12 does nothing"},
      {named(KeyCode::Up), "abcd", 2, true, 1, "Up"},
      {named(KeyCode::Down), "abcd", 2, true, 1, "Down"},
      {named(KeyCode::PageUp), "abcd", 2, true, 1, "PgUp"},
      {named(KeyCode::PageDown), "abcd", 2, true, 1, "PgDn"},
      {named(KeyCode::Home, kModCtrl), "abcd", 2, true, 1, "Ctrl-Home"},
      {named(KeyCode::PageUp, kModCtrl), "abcd", 2, true, 1, "Ctrl-PgUp"},
      {named(KeyCode::PageDown, kModCtrl), "abcd", 2, true, 1, "Ctrl-PgDn"},
      {named(KeyCode::ShiftTab), "abcd", 2, true, 1, "Shift-Tab"},
      {char_key(0), "abcd", 2, true, 1, "Ctrl-2"},
      {ctrl('G'), "abcd", 2, true, 1, "Ctrl-G"},
      {ctrl('L'), "abcd", 2, true, 1, "Ctrl-L"},
      {char_key(30), "abcd", 2, true, 1, "Ctrl-^"},
      {char_key(31), "abcd", 2, true, 1, "Ctrl-_"},
      {alt('a'), "abcd", 2, true, 1, "Alt with a letter"},
      {alt('Z'), "abcd", 2, true, 1, "Alt with a capital letter"},
      {alt('5'), "abcd", 2, true, 1, "Alt with a digit"},
      {alt('-'), "abcd", 2, true, 1, "Alt with minus"},
      {alt('='), "abcd", 2, true, 1, "Alt with the equal key"},
      {fn(1, kModShift), "abcd", 2, true, 1, "Shift-F1"},
      {fn(5, kModCtrl), "abcd", 2, true, 1, "Ctrl-F5"},
      {fn(12, kModAlt), "abcd", 2, true, 1, "Alt-F12"},
      {named(KeyCode::Up, kModCtrl), "abcd", 2, true, 0, "Ctrl-Up is ignored"},
      {named(KeyCode::Down, kModCtrl), "abcd", 2, true, 0, "Ctrl-Down is ignored"},
      {named(KeyCode::Keypad5), "abcd", 2, true, 0, "keypad 5 is ignored"},
      {named(KeyCode::Left, kModAlt), "abcd", 2, true, 0, "Alt-Left is ignored"},
      {alt(','), "abcd", 2, true, 0, "Alt with a comma is ignored"},
      {named(KeyCode::Other), "abcd", 2, true, 0, "an unknown key is ignored"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.why);
    FakeTerminal terminal;
    attach_at(terminal, 20, 41);
    // The order matters: two steps left bring the cursor from 4 to 2, and Ins has to follow them
    // because Left switches insert mode off.
    feed(terminal, {"abcd", kLeft, kLeft, kIns, c.key, kPause, kEnter});
    EXPECT_EQ(console_read_line(" "), c.line);
    ASSERT_FALSE(terminal.frames.empty());
    EXPECT_EQ(index_shown(terminal.frames.back()), c.cursor);
    EXPECT_EQ(insert_shown(terminal), c.insert);
    EXPECT_EQ(terminal.beeps, c.bells);
  }
}

TEST(ReadLine, CompletionRule) {
  struct Completion {
    const char* typed;
    // The null pointer keeps a refusal apart from an empty line that is delivered, as for "\"\"".
    const char* delivered;  // nullptr: refused with "Redo from start"
    const char* why;
  };
  // Quotation marks count only when the first non-blank character is one. In "\"a, b \"" the comma
  // and the last blank are then kept, while in "ab\"c,d\"" the marks are plain characters and the
  // comma makes the line fail.
  const Completion cases[] = {
      {"", "", "Enter on an empty field"},
      {"   ", "", "a line of blanks"},
      {"  b = 0.55  ", "b = 0.55", "outer blanks go, inner ones stay"},
      {"\"a, b \"", "a, b ", "quoted text keeps commas and blanks"},
      {"  \"a, b  ", "a, b  ", "an unclosed quotation runs to the end, trailing blanks included"},
      {"\"\"", "", "an empty pair of quotation marks"},
      {"  \"x\"   ", "x", "blanks around a quotation"},
      {"ab\"c\"", "ab\"c\"", "quotation marks inside a text are plain characters"},
      {"2,500,000", nullptr, "a comma outside quotation marks"},
      {"r2.5e6,", nullptr, "a trailing comma"},
      {"ab\"c,d\"", nullptr, "a comma after a quotation mark that does not open the line"},
      {"\"ab\"x", nullptr, "text after the closing quotation mark"},
      {"\"ab\" x", nullptr, "text after blanks after the closing quotation mark"},
      {"\"a\"\"b\"", nullptr, "a second quotation after the first"},
  };
  for (const Completion& c : cases) {
    SCOPED_TRACE(c.why);
    FakeTerminal terminal;
    attach_at(terminal, 20, 41);
    terminal.type(c.typed);
    terminal.press(kEnter);
    // A refused line makes the same call read again, and this second line lets it return. After an
    // accepted line these keys stay unread and go away with the terminal.
    terminal.type("next");
    terminal.press(kEnter);
    const std::string line = console_read_line(" ");
    // The line was entered in row 20, so a refusal shows in the row below it.
    const bool refused = console_screen().row_text(21).starts_with("Redo from start");
    if (c.delivered == nullptr) {
      EXPECT_EQ(line, "next");
      EXPECT_TRUE(refused);
    } else {
      EXPECT_EQ(line, c.delivered);
      EXPECT_FALSE(refused);
    }
  }
}

TEST(ReadLine, PromptIsOneBlankAndTheLineStartsRightOfIt) {
  FakeTerminal terminal;
  attach_at(terminal, 20, 1);
  // Fills the row so that each cell the editor writes can be told from those it leaves alone.
  console_print(std::string(80, '#'));
  console_locate(20, 41);
  feed(terminal, {"b1", kPause, kEnter});
  EXPECT_EQ(console_read_line(" "), "b1");
  const Screen& shown = terminal.frames.back();
  // Columns 40 to 44: the prompt blank replaced the mark in column 41, the text took 42 and 43,
  // and the cell under the cursor still holds its mark.
  EXPECT_EQ(cells(shown, 20, 40, 5), "# b1#");
  EXPECT_EQ(shown.cursor_row(), 20);
  EXPECT_EQ(shown.cursor_col(), 44);
  // The prompt must be just the text passed in, with no question mark added anywhere on the
  // screen.
  for (int row = 1; row <= Screen::kRows; ++row) {
    EXPECT_EQ(shown.row_text(row).find('?'), std::string::npos) << "row " << row;
  }
}

TEST(ReadLine, ControlCharactersShowAsTheirGlyphs) {
  FakeTerminal terminal;
  attach_at(terminal, 20, 41);
  feed(terminal, {"a", ctrl('A'), ctrl('Z'), kEnter});
  console_read_line(" ");
  // row_text gives UTF-8, so the offsets count bytes. The 41 blanks before the line take one byte
  // each, and the seven bytes are one for the letter and three for each of the two glyphs.
  EXPECT_EQ(console_screen().row_text(20).substr(41, 7), "a\u263A\u2192");
}

// A line longer than the rest of the row goes on in column 1 of the next row,
// and the cursor follows the cursor index across the row end both ways.
TEST(ReadLine, LineWrapsAfterColumn80) {
  FakeTerminal terminal;
  attach_at(terminal, 20, 41);
  // Columns 42 to 80 hold indices 0 to 38, so the last six of the 45 digits go to row 21.
  const std::string text = digits(45);
  feed(terminal, {text, kPause});
  // Brings the cursor from index 45 to 39, the first cell of row 21. The next Left must cross back
  // to column 80 of row 20, and Right must return.
  for (int i = 0; i < 6; ++i) terminal.press(kLeft);
  feed(terminal, {kPause, kLeft, kPause, kRight, kPause, kEnter});
  EXPECT_EQ(console_read_line(" "), text);
  const auto& frames = terminal.frames;
  // Fatal, because the lines below index the frames directly.
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(cells(frames[0], 20, 42, 39), text.substr(0, 39));
  EXPECT_EQ(cells(frames[0], 21, 1, 7), text.substr(39) + " ");
  // Row and column of the cursor at the four pauses, for the indices 45, 39, 38 and 39.
  const int expected[][2] = {{21, 7}, {21, 1}, {20, 80}, {21, 1}};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].cursor_row(), expected[i][0]);
    EXPECT_EQ(frames[i].cursor_col(), expected[i][1]);
  }
}

// Editing at the start of a wrapped line pushes characters over the row end,
// and shortening it blanks what it no longer covers and nothing more.
TEST(ReadLine, EchoRewritesAcrossTheRowEnd) {
  FakeTerminal terminal;
  attach_at(terminal, 21, 1);
  console_print(std::string(80, '#'));
  console_locate(20, 41);
  const std::string text = digits(40);  // the last character in row 21, column 1
  // The inserted x makes 41 characters, so two stand in row 21. Two deletions leave 39, which fit
  // in row 20 exactly, and both cells in row 21 must turn blank. Ctrl-E at index 0 then cuts
  // everything. The mark in column 3 of row 21 has to survive throughout.
  feed(terminal,
       {text, kHome, kIns, "x", kPause, kHome, kDel, kDel, kPause, ctrl('E'), kPause, kEnter});
  EXPECT_EQ(console_read_line(" "), "");
  const auto& frames = terminal.frames;
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(cells(frames[0], 20, 42, 39), "x" + text.substr(0, 38));
  EXPECT_EQ(cells(frames[0], 21, 1, 3), text.substr(38) + "#");
  EXPECT_EQ(cells(frames[1], 20, 42, 39), text.substr(1, 39));
  EXPECT_EQ(cells(frames[1], 21, 1, 3), "  #");
  EXPECT_EQ(cells(frames[2], 20, 41, 40), std::string(40, ' '));
  EXPECT_EQ(cells(frames[2], 21, 1, 3), "  #");
}

// When the echo runs past the bottom of the print area the area scrolls, and
// the line on the screen moves up with it: later edits land on it.
TEST(ReadLine, EchoScrollsThePrintAreaAndFollowsTheLine) {
  // With 25 the whole screen scrolls; with 24 row 25 lies outside the print area and must stay
  // still.
  for (const int bottom : {25, 24}) {
    SCOPED_TRACE(bottom);
    FakeTerminal terminal;
    attach_at(terminal, 1, 1, bottom);
    console_print("first");
    console_locate(2, 1);
    console_print("second");
    console_locate(25, 1);
    console_print("outside");
    // Starts in the last row of the area, so that the 40th digit forces one scroll and the start
    // of the line moves to row bottom - 1.
    console_locate(bottom, 41);
    const std::string text = digits(45);
    feed(terminal, {text, kPause, kHome, "Z", kPause, kEnd, kBackspace, kPause, kEnter});
    EXPECT_EQ(console_read_line(" "), "Z" + text.substr(1, 43));
    const auto& frames = terminal.frames;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0].row_text(1).starts_with("second"));
    EXPECT_EQ(cells(frames[0], bottom - 1, 41, 40), " " + text.substr(0, 39));
    EXPECT_EQ(cells(frames[0], bottom, 1, 7), text.substr(39) + " ");
    // Shows that the editor moved its own idea of where the line starts along with the scroll;
    // otherwise the Z would land one row too low.
    EXPECT_EQ(frames[1].cell(bottom - 1, 42).ch, 'Z');
    EXPECT_EQ(frames[1].cursor_row(), bottom - 1);
    EXPECT_EQ(frames[1].cursor_col(), 43);
    EXPECT_EQ(cells(frames[2], bottom, 1, 7), text.substr(39, 5) + "  ");
    EXPECT_EQ(frames[2].cursor_row(), bottom);
    EXPECT_EQ(frames[2].cursor_col(), 6);
    // Only checked for 24, because with 25 this text was inside the area and scrolled up.
    if (bottom < 25) {
      EXPECT_TRUE(frames[2].row_text(25).starts_with("outside"));
    }
  }
}

// In a print area too small for the line its start scrolls away; edits
// there still show correctly in what remains visible.
TEST(ReadLine, LineLongerThanThePrintArea) {
  FakeTerminal terminal;
  // The area has just rows 1 and 2. Of the four rows the line needs, indices 0 to 38 and 39 to 118
  // scroll away, 119 to 198 remain in row 1 and index 199 stands in row 2.
  attach_at(terminal, 1, 41, 2);
  const std::string text = digits(200);
  feed(terminal, {text, kPause, kHome, kDel, kPause, kEnter});
  EXPECT_EQ(console_read_line(" "), text.substr(1));
  const auto& frames = terminal.frames;
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(cells(frames[0], 1, 1, 80), text.substr(119, 80));
  EXPECT_EQ(cells(frames[0], 2, 1, 2), text.substr(199) + " ");
  // The deletion happens at index 0, out of sight, yet the visible rows must move left by one
  // character: row 1 now begins with the digit of old index 120, and row 2 becomes empty. The area
  // does not scroll back.
  EXPECT_EQ(cells(frames[1], 1, 1, 80), text.substr(120, 80));
  EXPECT_EQ(cells(frames[1], 2, 1, 2), "  ");
}

// Enter writes no line end and never scrolls, even with the line ending in
// column 80 of the bottom row; the console cursor stays where Enter found it.
TEST(ReadLine, EnterNeitherMovesToANewRowNorScrolls) {
  FakeTerminal terminal;
  attach_at(terminal, 1, 1);
  console_print("first");
  console_locate(25, 41);
  // The 39 digits fill columns 42 to 80 of the bottom row, the case where a line end or one more
  // cell would scroll the screen.
  feed(terminal, {digits(39), kEnter});
  EXPECT_EQ(console_read_line(" "), digits(39));
  const Screen& screen = console_screen();
  // A single scroll would have pushed this text out of row 1.
  EXPECT_TRUE(screen.row_text(1).starts_with("first"));
  EXPECT_EQ(cells(screen, 25, 42, 39), digits(39));
  EXPECT_EQ(screen.cursor_row(), 25);

  attach_at(terminal, 20, 41);
  feed(terminal, {"abc", kLeft, kEnter});
  EXPECT_EQ(console_read_line(" "), "abc");
  EXPECT_EQ(console_screen().cursor_row(), 20);
  // Index 2 lies in column 44: the cursor stays where Left put it and does not jump to the end of
  // the line.
  EXPECT_EQ(console_screen().cursor_col(), 44);
}

TEST(ReadLine, RedoFromStartGoesBelowTheRowOfEnter) {
  FakeTerminal terminal;
  attach_at(terminal, 20, 41);
  // Home before Enter puts the cursor in the middle of nothing special, at index 0, to show that
  // the message goes to the row below and leaves the refused text whole.
  feed(terminal, {"2,500", kHome, kEnter, "r1", kPause, kEnter});
  EXPECT_EQ(console_read_line(" "), "r1");
  const Screen& shown = terminal.frames.back();
  EXPECT_EQ(cells(shown, 20, 41, 7), " 2,500 ");
  EXPECT_EQ(cells(shown, 21, 1, 16), "Redo from start ");
  // The repeated prompt starts in column 1 and not in column 41, so the second line begins in
  // column 2.
  EXPECT_EQ(cells(shown, 22, 1, 4), " r1 ");
  EXPECT_EQ(shown.cursor_row(), 22);
  EXPECT_EQ(shown.cursor_col(), 4);
}

TEST(ReadLine, RedoFromStartOnTheBottomRowScrolls) {
  FakeTerminal terminal;
  attach_at(terminal, 25, 41);
  // Each refusal scrolls twice, once for the message and once for the new prompt. After two
  // refusals the first line has moved from row 25 to row 21, and the rows between hold the rest in
  // order.
  feed(terminal, {"1,2", kEnter, "\"x\"y", kEnter, "ok", kEnter});
  EXPECT_EQ(console_read_line(" "), "ok");
  const Screen& screen = console_screen();
  EXPECT_EQ(cells(screen, 21, 41, 4), " 1,2");
  EXPECT_EQ(cells(screen, 22, 1, 15), "Redo from start");
  EXPECT_EQ(cells(screen, 23, 1, 6), " \"x\"y ");
  EXPECT_EQ(cells(screen, 24, 1, 15), "Redo from start");
  EXPECT_EQ(cells(screen, 25, 1, 4), " ok ");
}

TEST(ReadLine, CursorIsUnderlineInOverwriteBlockInInsertHiddenOtherwise) {
  FakeTerminal terminal;
  attach_at(terminal, 20, 41);
  feed(terminal, {"a", kPause, kIns, kPause, "b", kPause, kEnter});
  EXPECT_EQ(console_read_line(" "), "ab");
  // Each of the three waits shows the cursor and hides it again. Typing b in insert mode does not
  // change the shape, so Block comes twice.
  const std::vector<CursorShape> expected = {CursorShape::Underline, CursorShape::Hidden,
                                             CursorShape::Block,     CursorShape::Hidden,
                                             CursorShape::Block,     CursorShape::Hidden};
  EXPECT_EQ(terminal.cursor_history, expected);
  EXPECT_EQ(terminal.cursor, CursorShape::Hidden);
}

TEST(ReadLine, EachReadStartsAfresh) {
  FakeTerminal terminal;
  attach_at(terminal, 20, 41);
  // Without Enter the read runs out of keys and is abandoned with "abc" in the line and insert
  // mode on, the state that must not carry over.
  feed(terminal, {"abc", kIns});
  EXPECT_THROW(console_read_line(" "), KeysExhausted);
  // Drops the shapes shown by the abandoned read, so that front() below belongs to the second one.
  terminal.cursor_history.clear();
  // The abandoned read moved the cursor, and the next prompt is written wherever it stands.
  console_locate(20, 41);
  feed(terminal, {"x", kPause, kEnter});
  EXPECT_EQ(console_read_line(" "), "x");
  EXPECT_EQ(terminal.cursor_history.front(), CursorShape::Underline);
}

// A paste arrives as keys already waiting: the screen is shown once, when the
// keyboard falls quiet, with the whole text on it.
TEST(ReadLine, PasteIsShownOnceWhenTheKeysRunOut) {
  FakeTerminal terminal;
  attach_at(terminal, 20, 41);
  const std::string text = digits(200);
  feed(terminal, {text, kPause, kEnter});
  EXPECT_EQ(console_read_line(" "), text);
  // The 200 characters need many batches of 16, so presenting the screen after each batch would
  // give a larger count.
  EXPECT_EQ(terminal.presents, 1);
  EXPECT_EQ(terminal.beeps, 0);
  EXPECT_EQ(cells(terminal.frames.back(), 22, 1, 80), text.substr(119, 80));
}

// A terminal that writes the screen it was left with to standard error when
// the program gives it back, so that a death test can read it.
class ScreenReportingTerminal : public FakeTerminal {
 public:
  // Expects at least one frame, since back() is undefined on an empty vector.
  void restore() override {
    const Screen& last = frames.back();
    for (int row = 1; row <= Screen::kRows; ++row) {
      std::string text = last.row_text(row);
      // For a blank row the search returns npos, and npos + 1 wraps to 0, so the whole text is
      // erased and the row prints as empty between its bars.
      text.erase(text.find_last_not_of(' ') + 1);
      std::fprintf(stderr, "%02d|%s|\n", row, text.c_str());
    }
  }
};

// Runs inside the child process of a death test. Ctrl-C has to end the program during
// console_read_line; if that returns instead, abort ends the child by a signal, which cannot be
// taken for exit status 0.
[[noreturn]] void read_and_break(const std::vector<Input>& keys) {
  ScreenReportingTerminal terminal;
  attach_at(terminal, 1, 1);
  console_print("kept");
  console_locate(20, 41);
  feed(terminal, keys);
  console_read_line(" ");
  std::fprintf(stderr, "console_read_line returned\n");
  std::abort();
}

// The ending DeathTest makes googletest run this suite ahead of those without it.
TEST(ReadLineDeathTest, CtrlCWritesBreakAtTheEndOfTheLineAndEnds) {
  struct BreakCase {
    std::vector<Input> keys;
    // A regular expression searched for in that output, so the bars and asterisks are escaped. The
    // 41 blanks are the 40 empty columns and the prompt. In the wrapped case the 40th digit, a 9,
    // stands alone in row 21 and the break text follows it there.
    const char* screen;  // rows as written to standard error
    const char* why;
  };
  const BreakCase cases[] = {
      {{"abc", ctrl('C')}, "01\\|kept\\|\n.*20\\| {41}abc\\*Break\\*\\|\n", "after the typed text"},
      {{"abcdef", kHome, ctrl('C')},
       "20\\| {41}abcdef\\*Break\\*\\|\n",
       "at the end of the line, not at the cursor"},
      {{"abc", kIns, named(KeyCode::CtrlBreak)}, "20\\| {41}abc\\*Break\\*\\|\n", "Ctrl-Break"},
      {{digits(40), kHome, ctrl('C')}, "21\\|9\\*Break\\*\\|\n", "after a wrapped line"},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EXIT(read_and_break(c.keys), ::testing::ExitedWithCode(0), c.screen);
  }
}

}  // namespace

}  // namespace korvin
