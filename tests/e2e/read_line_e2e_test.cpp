// The entry line editor of the real korvin in a pseudo-terminal: keys as the
// terminal sends them, decoded by ncurses; what the entry row shows, where the
// cursor stands and in which shape, and what the delivered line does.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/entry_row.h"
#include "tests/e2e/harness.h"
#include "tests/support/start_screen.h"

namespace korvin {

namespace {

using e2e::cells;
using e2e::CursorShape;
using e2e::kEntryRow;
using e2e::Key;
using e2e::kLineCol;
using e2e::line_over_start_screen;
using e2e::Place;
using e2e::place_of;
using e2e::Session;
using e2e::shown_line;
using e2e::trimmed;
using e2e::VirtualTerminal;

// The cells from the start of the line to column 80, both included. The line starts at column 42,
// right of the one-blank prompt, which leaves 39 cells: index 38 is in column 80 and index 39 in
// column 1 of the next row.
constexpr int kCellsLeftOnEntryRow = 80 - e2e::kLineCol + 1;

// One thing the user does: text typed, or a key pressed.
struct Input {
  // Text that is not empty wins, and the key and its modifiers are then ignored; the default Enter
  // is never pressed for typed text.
  std::string text;
  Key key = Key::Enter;
  unsigned mods = 0;
};
Input typed(std::string text) { return Input{std::move(text)}; }
Input key(Key k, unsigned mods = 0) { return Input{"", k, mods}; }
std::vector<Input> repeated(const Input& input, int times) {
  return std::vector<Input>(static_cast<std::size_t>(times), input);
}

std::unique_ptr<Session> start_korvin() {
  // The checks here are EXPECT and not ASSERT, since ASSERT cannot be used in a function that
  // returns a value; the session is handed out even when the wait fails.
  auto s = std::make_unique<Session>(std::vector<std::string>{KORVIN_PATH});
  EXPECT_TRUE(s->wait_for_text("ENTER DATA") && s->wait_idle()) << s->screen().text();
  return s;
}

void give(Session& s, const Input& input) {
  if (!input.text.empty()) {
    s.type(input.text);
    return;
  }
  s.press(input.key, input.mods);
  // A lone Esc is told from the start of a key sequence by the pause after
  // it: the next bytes must not arrive before the program has decided.
  if (input.key == Key::Escape) {
    EXPECT_TRUE(s.wait_idle());
  }
}

// The line b.55 as each case delivers it, and what the cycle makes of it.
void expect_beta_055_applied(Session& s, int bells_before) {
  SCOPED_TRACE("the delivered line sets beta 0.55");
  // The bell count runs from the start of the session, so the caller passes the number its own
  // keys have rung, and any further bell means that the entry was refused.
  const VirtualTerminal& t = s.screen();
  EXPECT_EQ(cells(t, 12, 56, 7), " 0.5500");
  EXPECT_EQ(cells(t, 7, 36, 8), " 0.60701") << t.text();
  EXPECT_EQ(cells(t, 8, 36, 8), " 0.60596");
  EXPECT_EQ(cells(t, 9, 36, 8), " 0.60629");
  EXPECT_EQ(cells(t, 18, 56, 8), " 0.60701") << "M follows the API 1990 Cd";
  EXPECT_EQ(cells(t, kEntryRow, 41, 25), std::string(25, ' ')) << "the next entry is awaited";
  EXPECT_EQ(t.bells(), bells_before) << "no error indication";
}

TEST(ReadLineE2e, EditingKeysAsTheTerminalSendsThem) {
  struct Case {
    // Whatever the editing, each case must end with a line that korvin takes as beta 0.55, because
    // the same check follows them all. Blanks inside or after the entry do not matter: "b.5     5"
    // is taken as b.55.
    std::vector<Input> inputs;
    std::string shown;  // the line on the screen; beyond it the screen is as it was
    int cursor;         // the cursor index in the line
    CursorShape shape;
    int bells;
    const char* why;
  };
  // With 39 cells left on the entry row, these 45 characters put 6 on the next row, and the cursor
  // after them stands at index 45, column 7 there.
  const std::string wrapping = "b" + std::string(40, ' ') + "0.55";  // 45 characters
  // Joins two lists of inputs, so that a case can hold a repeated key without writing it out.
  auto then = [](std::vector<Input> first, const std::vector<Input>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
  };
  // In the first case b.65 leaves the cursor at index 4, two Lefts take it to index 2, on the 6,
  // and the typed 5 replaces it: b.55, cursor 3. Tab goes to the next multiple of 8, so from index
  // 3 it types 5 blanks and from index 8 it types 8. In that last case only the cursor, at 16,
  // tells that the blanks were typed.
  const Case cases[] = {
      {{typed("b.65"), key(Key::Left), key(Key::Left), typed("5")},
       "b.55",
       3,
       CursorShape::Underline,
       0,
       "Left twice, then a character overwrites the one under the cursor"},
      {{typed("b.655"), key(Key::Left), key(Key::Left), key(Key::Left), key(Key::Delete)},
       "b.55",
       2,
       CursorShape::Underline,
       0,
       "Del deletes the character under the cursor and the rest moves left"},
      {{typed("b.55"), key(Key::Delete)},
       "b.55",
       4,
       CursorShape::Underline,
       0,
       "Del at the end of the line does nothing"},
      {{typed("b.55xyz"), key(Key::Left), key(Key::Left), key(Key::Left),
        key(Key::End, e2e::kCtrl)},
       "b.55",
       4,
       CursorShape::Underline,
       0,
       "Ctrl-End deletes from the cursor to the end"},
      {{typed(".55"), key(Key::Home), key(Key::Insert), typed("b")},
       "b.55",
       1,
       CursorShape::Block,
       0,
       "Home, then Ins: the character goes in before the line, the cursor a block"},
      {{typed("b.57"), key(Key::Insert), key(Key::Left), typed("5")},
       "b.55",
       4,
       CursorShape::Underline,
       0,
       "Left switches insert mode off: the character overwrites"},
      {{typed("b.55"), key(Key::Insert), key(Key::Insert)},
       "b.55",
       4,
       CursorShape::Underline,
       0,
       "a second Ins switches insert mode off again"},
      {{typed("b.5x"), key(Key::Insert), key(Key::Backspace), typed("5")},
       "b.55",
       4,
       CursorShape::Block,
       0,
       "Backspace deletes left of the cursor and keeps insert mode"},
      {{typed("xb.55"), key(Key::Home), key(Key::Backspace)},
       "b.55",
       0,
       CursorShape::Underline,
       0,
       "Backspace at the start of the line deletes the character under the cursor"},
      {{typed("b.5"), key(Key::Home), key(Key::End), typed("5")},
       "b.55",
       4,
       CursorShape::Underline,
       0,
       "End goes back to the end of the line"},
      {{typed("b.65"), key(Key::Left, e2e::kCtrl), typed("5")},
       "b.55",
       3,
       CursorShape::Underline,
       0,
       "Ctrl-Left from the end goes to the first character of the last word"},
      {{typed("x b.55"), key(Key::Left, e2e::kCtrl), key(Key::Left, e2e::kCtrl),
        key(Key::Backspace), key(Key::Backspace)},
       "b.55",
       0,
       CursorShape::Underline,
       0,
       "Ctrl-Left passes the separators, then the word"},
      {{typed("b.65"), key(Key::Home), key(Key::Right, e2e::kCtrl), typed("5")},
       "b.55",
       3,
       CursorShape::Underline,
       0,
       "Ctrl-Right passes the rest of the word, then the separators"},
      {{typed("b.5"), key(Key::Home), key(Key::Right, e2e::kCtrl), key(Key::Right, e2e::kCtrl),
        typed("5")},
       "b.55",
       4,
       CursorShape::Underline,
       0,
       "Ctrl-Right in the last word goes to the end of the line"},
      {{typed("b = 1.5"), key(Key::Insert), key(Key::Escape), typed("b.55")},
       "b.55",
       4,
       CursorShape::Underline,
       0,
       "Esc deletes the whole line and switches insert mode off"},
      {{typed("b.5"), key(Key::Tab), typed("5")},
       "b.5     5",
       9,
       CursorShape::Underline,
       0,
       "Tab at index 3 types 5 blanks"},
      {{typed("b.550000"), key(Key::Tab)},
       "b.550000",
       16,
       CursorShape::Underline,
       0,
       "Tab at index 8 types 8 blanks"},
      {{typed("b.5"), key(Key::Right), typed("5")},
       "b.5 5",
       5,
       CursorShape::Underline,
       0,
       "Right at the end of the line types a blank"},
      {{typed("b.55"), key(Key::Insert), key(Key::Up), key(Key::F1), key(Key::Keypad5),
        key(Key::PageDown)},
       "b.55",
       4,
       CursorShape::Block,
       2,
       "Up and PgDn ring and F1 and the keypad 5 do nothing; all keep insert mode"},
      {{typed(wrapping)},
       wrapping,
       45,
       CursorShape::Underline,
       0,
       "typed past column 80 the line goes on at column 1 of the next row"},
      {then({typed(wrapping)}, repeated(key(Key::Left), 7)), wrapping, 38, CursorShape::Underline,
       0, "Left takes the cursor back across the row end"},
      {then(then({typed(wrapping)}, repeated(key(Key::Left), 7)), {key(Key::Right)}), wrapping, 39,
       CursorShape::Underline, 0, "Right takes it forward across the row end"},
      {{typed(wrapping), key(Key::Home)},
       wrapping,
       0,
       CursorShape::Underline,
       0,
       "Home from the next row goes to the start of the line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new korvin for each case, as insert mode, the bell count and the applied beta would
    // otherwise carry over into the next one.
    std::unique_ptr<Session> session = start_korvin();
    Session& s = *session;
    for (const Input& input : c.inputs) give(s, input);
    ASSERT_TRUE(s.wait_idle()) << s.screen().text();

    // A short line is compared up to column 80, which also shows that nothing stray is left behind
    // it. The wrapped line needs all its 45 cells and so reaches into the next row.
    const int width = std::max(static_cast<int>(c.shown.size()), kCellsLeftOnEntryRow);
    EXPECT_EQ(shown_line(s.screen(), width), line_over_start_screen(c.shown, width))
        << s.screen().text();
    const e2e::CursorInfo cursor = s.cursor();
    // Turns the index in the line into a row and column, since past index 38 the line goes on in
    // the next row.
    const Place at = place_of(c.cursor);
    EXPECT_EQ(cursor.row, at.row);
    EXPECT_EQ(cursor.col, at.col);
    EXPECT_TRUE(cursor.visible) << "shown while a key is awaited";
    EXPECT_EQ(cursor.shape, c.shape);
    EXPECT_EQ(s.screen().bells(), c.bells);

    // Enter is pressed with the cursor wherever the case left it, even at index 0: the whole line
    // must be delivered and not only the part before the cursor.
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_idle()) << s.screen().text();
    expect_beta_055_applied(s, c.bells);
  }
}

TEST(ReadLineE2e, CommaOutsideQuotesIsRefusedAndTheLineReadAgainBelow) {
  std::unique_ptr<Session> session = start_korvin();
  Session& s = *session;
  // Unquoted commas would split the line into several items where one is expected, so it is
  // refused before korvin interprets it as an entry.
  s.type("r2,500,000");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_idle()) << s.screen().text();
  EXPECT_EQ(cells(s.screen(), kEntryRow, 41, 25), " r2,500,000              ")
      << "the refused text stays";
  EXPECT_EQ(s.row(21).substr(0, 15), "Redo from start") << s.screen().text();
  EXPECT_EQ(trimmed(s.row(22)), "") << "the new prompt: one blank";
  EXPECT_EQ(s.cursor().row, 22);
  EXPECT_EQ(s.cursor().col, 2);
  EXPECT_EQ(s.cursor().shape, CursorShape::Underline) << "insert mode off in the new read";
  // The value in row 16 is still the one from the start. After the corrected line below it becomes
  // 2.50E+06, so the change comes from the second read alone.
  EXPECT_EQ(cells(s.screen(), 16, 56, 9), " 2.00E+05") << "nothing reached the parser";
  EXPECT_EQ(s.screen().bells(), 0);

  s.type("r2500000");
  ASSERT_TRUE(s.wait_idle());
  // The new read starts at column 1 of row 22 with its own one-blank prompt, so the text begins at
  // column 2 and not at the column of the entry field.
  EXPECT_EQ(s.row(22).substr(0, 10), " r2500000 ");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_idle()) << s.screen().text();
  EXPECT_EQ(cells(s.screen(), 16, 56, 9), " 2.50E+06") << s.screen().text();
  EXPECT_EQ(cells(s.screen(), kEntryRow, 41, 25), std::string(25, ' '));
  // The lower row serves only the repeated read; once a line has been accepted the cursor goes
  // back to the entry field.
  EXPECT_EQ(s.cursor().row, kEntryRow) << "the next entry is read in the entry field again";
  EXPECT_EQ(s.cursor().col, kLineCol);
  EXPECT_EQ(s.screen().bells(), 0);
}

TEST(ReadLineE2e, CtrlCWritesBreakAfterTheTextAndEndsLeavingTheScreen) {
  struct Case {
    bool by_signal;  // an interrupt from outside, which the program reads as Ctrl-Break
    const char* why;
  };
  for (const Case c : {Case{false, "Ctrl-C typed"}, Case{true, "SIGINT as Ctrl-Break"}}) {
    SCOPED_TRACE(c.why);
    std::unique_ptr<Session> session = start_korvin();
    Session& s = *session;
    s.type("b.5");
    // Moves the cursor onto the 5, away from the end of the text. If the break were written at the
    // cursor, the row would show "b.*Break*" and not "b.5*Break*".
    s.press(Key::Left);
    ASSERT_TRUE(s.wait_idle());
    // Both ways must end alike: status 0 and not death by the signal, with the same screen and the
    // same terminal modes.
    if (c.by_signal) {
      s.signal(SIGINT);
    } else {
      s.ctrl('c');
    }
    // The screen and the modes are checked only after the exit, when the program has written its
    // last output and given the terminal back.
    EXPECT_EQ(s.wait_exit(), e2e::ExitStatus::exited_with(0));
    EXPECT_EQ(e2e::mode_differences(s.modes_at_start(), s.modes_now()), "");
    EXPECT_EQ(cells(s.screen(), kEntryRow, 41, 25), " b.5*Break*              ")
        << "written at the end of the line, not at the cursor";
    // The screen is left as it was and not cleared as q does. Row r is compared with index r - 1;
    // row 20 holds the broken entry and is checked on its own above.
    for (int r = 1; r <= 19; ++r) {
      EXPECT_EQ(trimmed(s.row(r)), kStartScreen[static_cast<std::size_t>(r - 1)]) << "row " << r;
    }
    EXPECT_EQ(trimmed(s.row(21)), kStartScreen[20]);
    EXPECT_TRUE(s.cursor().visible);
    EXPECT_EQ(s.cursor().shape, CursorShape::Block) << "the terminal's own cursor again";
    EXPECT_EQ(s.cursor().row, kEntryRow + 1) << "the shell goes on below the last output";
    EXPECT_EQ(s.cursor().col, 1);
    // The text must be on the normal screen, since leaving an alternate one would bring back the
    // earlier contents and take the last entry out of sight.
    EXPECT_FALSE(s.screen().alternate_screen());
  }
}

}  // namespace

}  // namespace korvin
