// The console demo program in a pseudo-terminal: start-up, keys, the ways
// out and what each leaves of the terminal, refusals, resizing.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/harness.h"

namespace korvin {

namespace {

using e2e::Color;
using e2e::ExitStatus;
using e2e::Session;

// These rows repeat the numbers in the demo's show_state and kEchoRow; a change there has to be
// made here too.
constexpr int kKeyRow = 5;
constexpr int kCountRow = 6;
constexpr int kEchoRow = 22;

// Holds one running demo at a time. A test calls start() first and then works through s(); the
// tests of a refused start create a Session of their own, since start() waits for a screen that
// never comes there.
class ConsoleDemo : public ::testing::Test {
 protected:
  // May be called again within a test: the new session replaces the old one, so each case of a
  // loop gets a fresh program with its key count at 0.
  void start(e2e::Options options = {}) {
    session_ = std::make_unique<Session>(std::vector<std::string>{CONSOLE_DEMO_PATH}, options);
    ASSERT_TRUE(session_->wait_for_row(9, "ready") && session_->wait_idle())
        << session_->screen().text();
  }
  // Valid only after start(); before that there is no session to refer to.
  Session& s() { return *session_; }

  // Waits until the demo has read `count` keys in all and returns what it
  // says of the last one.
  std::string key_after(long count) {
    // The count runs from the start of the program, not from the last call, so a test has to
    // include every key it has sent to the main loop.
    const std::string want = "keys read: " + std::to_string(count);
    // On a timeout the result is a text no test expects, so the failed comparison shows the count
    // row instead of a stale key.
    if (!s().wait_for_row(kCountRow, want) || !s().wait_idle()) {
      return "(no key read) " + s().row(kCountRow);
    }
    std::string row = s().row(kKeyRow);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole row is
    // erased.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }

  // An empty string means that no mode differs from those at the start of the session.
  void expect_modes_restored() {
    EXPECT_EQ(e2e::mode_differences(s().modes_at_start(), s().modes_now()), "");
  }

  std::unique_ptr<Session> session_;
};

TEST_F(ConsoleDemo, StartUpDrawsTheScreen) {
  start();
  EXPECT_EQ(s().row(1).substr(0, 20), " korvin console demo");
  // The palette numbers are ANSI's, in which red and blue trade places compared with the PC
  // numbers the demo passes: 1 shows as 4, 14 as 11 and 12 as 9, while 15 stays 15. Column 2 is
  // used because the title starts with a blank.
  EXPECT_EQ(s().cell(1, 2).fg, Color::palette(15));
  EXPECT_EQ(s().cell(1, 2).bg, Color::palette(4)) << "PC blue is ANSI 4";
  EXPECT_EQ(s().cell(2, 1).text, "╔");
  EXPECT_EQ(s().cell(2, 40).text, "═");
  EXPECT_EQ(s().cell(3, 80).text, "║");
  EXPECT_EQ(s().cell(2, 1).fg, Color::palette(11)) << "yellow is bright ANSI 3";
  EXPECT_EQ(s().cell(25, 80).text, "#");
  EXPECT_EQ(s().cell(25, 80).fg, Color::palette(9)) << "light red";
  EXPECT_EQ(s().cell(25, 80).bg, Color::palette(0)) << "black, not the default";
  const e2e::CursorInfo cursor = s().cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.shape, e2e::CursorShape::Underline);
  // The echo is still empty, so the cursor stands on its first column, 10 + 0.
  EXPECT_EQ(cursor.row, kEchoRow);
  EXPECT_EQ(cursor.col, 10);
  EXPECT_FALSE(s().screen().alternate_screen());
}

// Sends every case to the same program, one at a time, and compares the name the demo gives the
// key. An Alt case must not be one that ends or blocks the demo, such as Alt-q or Alt-l; Alt-b
// only beeps.
TEST_F(ConsoleDemo, EveryNamedKeyArrivesAsOneKey) {
  start();
  struct Case {
    std::string bytes;
    const char* shown;
  };
  auto key = [&](e2e::Key k, unsigned mods = 0) { return s().key_bytes(k, mods); };
  // "\x1b" and "b" are separate literals because b is a hex digit and would be read as part of the
  // escape; "\x1b-" needs no such split. The zero byte is built with a count, as a plain literal
  // would end before it. The last case is the UTF-8 form of ü, which the demo reports as 129, its
  // number in the PC character set.
  const Case cases[] = {
      {key(e2e::Key::Left), "key: Left"},
      {key(e2e::Key::Right, e2e::kCtrl), "key: Right+Ctrl"},
      {key(e2e::Key::Left, e2e::kCtrl), "key: Left+Ctrl"},
      {key(e2e::Key::Up), "key: Up"},
      {key(e2e::Key::Down, e2e::kCtrl), "key: Down+Ctrl"},
      {key(e2e::Key::Home), "key: Home"},
      {key(e2e::Key::End), "key: End"},
      {key(e2e::Key::Home, e2e::kCtrl), "key: Home+Ctrl"},
      {key(e2e::Key::End, e2e::kCtrl), "key: End+Ctrl"},
      {key(e2e::Key::PageUp), "key: PageUp"},
      {key(e2e::Key::PageDown, e2e::kCtrl), "key: PageDown+Ctrl"},
      {key(e2e::Key::PageUp, e2e::kCtrl), "key: PageUp+Ctrl"},
      {key(e2e::Key::Insert), "key: Insert"},
      {key(e2e::Key::Delete), "key: Delete"},
      {key(e2e::Key::Tab, e2e::kShift), "key: ShiftTab"},
      {key(e2e::Key::Keypad5), "key: Keypad5"},
      {key(e2e::Key::F1), "key: F1"},
      {key(e2e::Key::F12), "key: F12"},
      {key(e2e::Key::F5, e2e::kShift), "key: F5+Shift"},
      {key(e2e::Key::F10, e2e::kCtrl), "key: F10+Ctrl"},
      {key(e2e::Key::F3, e2e::kAlt), "key: F3+Alt"},
      {key(e2e::Key::Left, e2e::kAlt), "key: Left+Alt"},
      {key(e2e::Key::Enter), "key: Char 13"},
      {key(e2e::Key::Backspace), "key: Char 8"},
      {key(e2e::Key::Tab), "key: Char 9"},
      {"\x1b"
       "b",
       "key: Alt 98"},
      {"\x1b"
       "7",
       "key: Alt 55"},
      {"\x1b-", "key: Alt 45"},
      {"\x1b=", "key: Alt 61"},
      {"\x0a", "key: Char 10"},
      {"\x12", "key: Char 18"},
      {std::string(1, '\0'), "key: Char 0"},
      {"g", "key: Char 103"},
      {"\xc3\xbc", "key: Char 129"},
  };
  long count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    s().send(c.bytes);
    // Waiting after each case keeps the sequences apart. If one of them were decoded as two keys,
    // the second would be the name on row 5, or the count would be out for the next case.
    EXPECT_EQ(key_after(++count), c.shown);
  }
  // The two stand side by side although other keys came before them: those were Alt keys, named
  // keys or characters below 32, none of which the demo echoes.
  EXPECT_NE(s().row(kEchoRow).find("g\xc3\xbc"), std::string::npos) << "typed characters echo";
}

// Escape is also the first byte of an Alt key. Sent together, the two bytes would be Alt-q and end
// the demo; waiting for key 1 before typing q makes the program decide on the Escape alone.
TEST_F(ConsoleDemo, LoneEscapeIsDecodedBeforeMoreBytesArrive) {
  start();
  s().send("\x1b");
  EXPECT_EQ(key_after(1), "key: Char 27");
  s().type("q");
  EXPECT_EQ(key_after(2), "key: Char 113");
}

TEST_F(ConsoleDemo, EndProgramClearsAndRestoresTheModes) {
  start();
  s().alt('q');
  EXPECT_EQ(s().wait_exit(), ExitStatus::exited_with(0)) << e2e::describe(s().wait_exit());
  expect_modes_restored();
  // Covers the whole screen, so the demo's bottom row and its corner cell must be gone as well.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(s().row(r), std::string(80, ' ')) << "row " << r;
  EXPECT_EQ(s().cursor().row, 1) << "the shell starts at the top of the cleared screen";
  EXPECT_EQ(s().cursor().col, 1);
  EXPECT_TRUE(s().cursor().visible);
  EXPECT_FALSE(s().screen().alternate_screen());
  // Looks through all the bytes sent, since a switch to the alternate screen and back would not
  // show in the final state. Without its last letter the sequence matches both directions.
  EXPECT_EQ(s().output().find("\x1b[?1049"), std::string::npos);
}

// A typed Ctrl-C and a SIGINT must end the same way: exit status 0, not death by the signal, with
// the word written behind the typed text.
TEST_F(ConsoleDemo, CtrlCAndInterruptLeaveTheLineWithBreak) {
  struct Case {
    bool by_signal;
    const char* why;
  };
  for (const Case c : {Case{false, "Ctrl-C typed"}, Case{true, "SIGINT from outside"}}) {
    SCOPED_TRACE(c.why);
    start();
    s().type("b=0.55");
    // Without this wait the signal could overtake the typed characters and "*Break*" would stand
    // after only some of them.
    ASSERT_TRUE(s().wait_for_row(kEchoRow, "b=0.55"));
    if (c.by_signal) {
      s().signal(SIGINT);
    } else {
      s().ctrl('c');
    }
    EXPECT_EQ(s().wait_exit(), ExitStatus::exited_with(0));
    expect_modes_restored();
    EXPECT_NE(s().row(kEchoRow).find("b=0.55*Break*"), std::string::npos) << s().screen().text();
    EXPECT_EQ(s().row(1).substr(0, 20), " korvin console demo") << "the screen stays";
    // The cursor is left at the start of the next row, so that what the shell prints does not run
    // into the line.
    EXPECT_EQ(s().cursor().row, kEchoRow + 1);
    EXPECT_EQ(s().cursor().col, 1);
  }
}

// The three states differ in what the signal interrupts: a wait for input, a loop that makes no
// console call at all, and a short sleep. The terminal has to be put right in each of them.
TEST_F(ConsoleDemo, EndingSignalsRestoreTheTerminal) {
  struct Case {
    int sig;
    char before;  // the demo's state when the signal comes: 0 waiting for a key
    const char* why;
  };
  // The letters are the demo's Alt keys: l starts the busy loop and z the endless sleep.
  const Case cases[] = {
      {SIGTERM, 0, "SIGTERM while waiting for a key"},
      {SIGHUP, 0, "SIGHUP while waiting for a key"},
      {SIGTERM, 'l', "SIGTERM while busy"},
      {SIGHUP, 'l', "SIGHUP while busy"},
      {SIGTERM, 'z', "SIGTERM in a pause"},
      {SIGQUIT, 0, "SIGQUIT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    start();
    if (c.before != 0) {
      s().alt(c.before);
      // Row 9 tells that the state has been reached; a signal sent earlier would only test the key
      // wait again.
      ASSERT_TRUE(s().wait_for_row(9, c.before == 'l' ? "busy" : "asleep"));
    }
    s().signal(c.sig);
    // The program must die of the signal itself, not exit with a code, so that its parent sees the
    // true cause.
    EXPECT_EQ(s().wait_exit(), ExitStatus::killed_by(c.sig)) << e2e::describe(s().wait_exit());
    expect_modes_restored();
    EXPECT_TRUE(s().cursor().visible);
    // Unlike Alt-q, a signal leaves the last screen standing.
    EXPECT_EQ(s().row(1).substr(0, 20), " korvin console demo");
  }
}

TEST_F(ConsoleDemo, FatalErrorsRestoreTheModes) {
  struct Case {
    char key;
    ExitStatus expected;
    const char* why;
  };
  // An exception nobody catches ends in std::terminate, which aborts, hence SIGABRT for both a and
  // t. std::exit does not unwind main, so its local objects are not destroyed and the modes must
  // be restored some other way.
  const Case cases[] = {
      {'a', ExitStatus::killed_by(SIGABRT), "abort"},
      {'t', ExitStatus::killed_by(SIGABRT), "an exception nobody catches"},
      {'x', ExitStatus::exited_with(3), "exit without end_program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    start();
    s().alt(c.key);
    EXPECT_EQ(s().wait_exit(), c.expected) << e2e::describe(s().wait_exit());
    expect_modes_restored();
    EXPECT_TRUE(s().cursor().visible);
  }
  EXPECT_EQ(s().output().find("\x1b[?1049"), std::string::npos);
}

TEST_F(ConsoleDemo, SegmentationFaultRestoresTheModes) {
  start();
  s().alt('v');
  const auto status = s().wait_exit();
  // The status has to be there before it is dereferenced below.
  ASSERT_TRUE(status);
  // Killed by the signal, or ended by a sanitizer's report of it.
  EXPECT_NE(*status, ExitStatus::exited_with(0));
  expect_modes_restored();
}

// Stops the demo and lets it go on, then types one letter without Enter: outside raw mode the
// letter would stay in the line buffer and never be counted. Its being key 1 also shows that
// neither signal was taken for a key.
TEST_F(ConsoleDemo, StopAndContinueFromOutsideKeepTheProgramGoing) {
  start();
  s().signal(SIGTSTP);
  s().signal(SIGCONT);
  ASSERT_TRUE(s().wait_idle()) << "back at its key wait, in raw mode again";
  s().type("k");
  EXPECT_EQ(key_after(1), "key: Char 107");
  EXPECT_EQ(s().row(1).substr(0, 20), " korvin console demo");
  EXPECT_FALSE(s().screen().alternate_screen());
}

TEST_F(ConsoleDemo, UncaughtExceptionIsReportedOnARestoredTerminal) {
  start();
  s().alt('t');
  // Only after the end is the screen complete: the message is printed while the program is going
  // down.
  ASSERT_TRUE(s().wait_exit());
  EXPECT_TRUE(s().screen().contains("deliberate failure")) << s().screen().text();
}

// Takes the terminal away from one standard stream at a time, since either one alone is reason
// enough to refuse.
TEST_F(ConsoleDemo, WithoutATerminalItSaysSoAndTouchesNothing) {
  struct Case {
    bool stdin_tty, stdout_tty;
    const char* why;
  };
  const Case cases[] = {{false, true, "standard input is not a terminal"},
                        {true, false, "standard output is not a terminal"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::Options options;
    options.stdin_is_tty = c.stdin_tty;
    options.stdout_is_tty = c.stdout_tty;
    Session t({CONSOLE_DEMO_PATH}, options);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited_with(1));
    // Compares the entire output, so even one control sequence before the message would fail the
    // test. The demo prints "\n"; the terminal driver makes it "\r\n".
    EXPECT_EQ(t.output(), "korvin: needs an interactive terminal\r\n");
    EXPECT_EQ(e2e::mode_differences(t.modes_at_start(), t.modes_now()), "");
  }
}

TEST_F(ConsoleDemo, UnknownTerminalTypeIsNamed) {
  e2e::Options options;
  options.term = "no-such-terminal";
  Session t({CONSOLE_DEMO_PATH}, options);
  EXPECT_EQ(t.wait_exit(), ExitStatus::exited_with(1));
  EXPECT_EQ(t.output(), "korvin: unknown terminal type \"no-such-terminal\"\r\n");
}

TEST_F(ConsoleDemo, TooSmallAtStartNamesBothSizes) {
  struct Case {
    int rows, cols;
    const char* message;
  };
  // Each case is one short in a single dimension, which pins the limit at exactly 25 rows and 80
  // columns. The fields hold rows first, whereas the message names columns first.
  const Case cases[] = {
      {24, 80, "korvin: needs a terminal of at least 80 x 25, this one is 80 x 24\r\n"},
      {25, 79, "korvin: needs a terminal of at least 80 x 25, this one is 79 x 25\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    e2e::Options options;
    options.rows = c.rows;
    options.cols = c.cols;
    Session t({CONSOLE_DEMO_PATH}, options);
    EXPECT_EQ(t.wait_exit(), ExitStatus::exited_with(1));
    EXPECT_EQ(t.output(), c.message);
    EXPECT_EQ(e2e::mode_differences(t.modes_at_start(), t.modes_now()), "");
  }
}

// Goes from full size to too small and back. Title and box are saved beforehand and compared
// afterwards, and the key count shows whether the letter typed in between was really dropped.
TEST_F(ConsoleDemo, ShrinkingShowsANoticeAndGrowingBringsEverythingBack) {
  start();
  s().type("ab");
  ASSERT_TRUE(s().wait_for_row(kEchoRow, "ab") && s().wait_idle());
  const std::string title = s().row(1);
  const std::string box = s().row(2);

  s().resize(20, 70);
  ASSERT_TRUE(s().wait_for_row(1, "korvin needs a terminal of at least 80 x 25") && s().wait_idle())
      << s().screen().text();
  // Below the notice nothing of the demo may be left, and a row is now 70 cells wide.
  EXPECT_EQ(s().row(2), std::string(70, ' '));
  s().type("c");  // typed while small: dropped, with a bell
  // The bell tells that the program has read the letter and thrown it away. Growing before that
  // could let it be read at full size and echoed.
  ASSERT_TRUE(s().wait_until([](const e2e::VirtualTerminal& t) { return t.bells() == 1; }))
      << "no bell for the dropped key";
  s().settle(std::chrono::milliseconds(100));

  s().resize(25, 80);
  ASSERT_TRUE(s().wait_for_row(kEchoRow, "ab") && s().wait_idle()) << s().screen().text();
  s().type("c");
  EXPECT_EQ(s().row(1), title);
  EXPECT_EQ(s().row(2), box);
  EXPECT_EQ(s().cell(1, 2).bg, Color::palette(4));
  ASSERT_TRUE(s().wait_for_row(kEchoRow, "abc") && s().wait_idle()) << s().screen().text();
  // Key 3, not 4: a and b, then only the second c. The echo of three characters puts the cursor in
  // column 10 + 3.
  EXPECT_EQ(key_after(3), "key: Char 99");
  EXPECT_TRUE(s().cursor().visible);
  EXPECT_EQ(s().cursor().row, kEchoRow);
  EXPECT_EQ(s().cursor().col, 13);
}

TEST_F(ConsoleDemo, ColourSwitchOffUsesTheTerminalsColours) {
  start();
  s().alt('c');
  ASSERT_TRUE(s().wait_for_row(1, "colour: off") && s().wait_idle());
  // With the colours off a cell must carry the terminal's own default colours, which are not the
  // same as palette entries 7 and 0.
  EXPECT_EQ(s().cell(1, 2).fg, Color::default_color());
  EXPECT_EQ(s().cell(1, 2).bg, Color::default_color());
  EXPECT_EQ(s().cell(2, 1).text, "╔");
  s().alt('c');
  // Two blanks, because the demo pads "on" to the width of "off".
  ASSERT_TRUE(s().wait_for_row(1, "colour:  on") && s().wait_idle());
  EXPECT_EQ(s().cell(1, 2).bg, Color::palette(4));
}

TEST_F(ConsoleDemo, EightColourTerminalUsesBoldForBright) {
  e2e::Options options;
  options.term = "xterm";
  start(options);
  // White, 15, becomes colour 7 plus bold here, where the start-up test sees palette entry 15.
  // Blue needs no bright half, so the background is 4 in both.
  EXPECT_EQ(s().cell(1, 2).fg, Color::palette(7));
  EXPECT_TRUE(s().cell(1, 2).bold);
  EXPECT_EQ(s().cell(1, 2).bg, Color::palette(4));
}

// The demo prints the same bytes as in the start-up test; only their drawing differs. The corner
// at (2, 1) comes out as ┌ instead of ╔.
TEST_F(ConsoleDemo, LocaleWithoutUtf8DrawsSingleLines) {
  e2e::Options options;
  options.locale = "C";
  start(options);
  EXPECT_EQ(s().cell(2, 1).text, "┌");
  EXPECT_EQ(s().cell(2, 2).text, "─");
  EXPECT_EQ(s().cell(3, 1).text, "│");
  EXPECT_EQ(s().cell(4, 80).text, "┘");
}

TEST_F(ConsoleDemo, LargerTerminalKeepsTheScreenAtTheTopLeft) {
  e2e::Options options;
  options.rows = 40;
  options.cols = 120;
  start(options);
  EXPECT_EQ(s().row(1).substr(0, 20), " korvin console demo");
  // The first cell right of the blue title row: the colour must stop at column 80.
  EXPECT_EQ(s().cell(1, 81).bg, Color::default_color());
  // The first row below the demo's 25 stays blank over the full 120 columns.
  EXPECT_EQ(s().row(26), std::string(120, ' '));
  EXPECT_EQ(s().cell(25, 80).text, "#");
}

// Waits for a changed row after every key, because the cursor's look is only meaningful once the
// demo has reached the next read. The demo shows "none" for the waited key at first, so the 0 for
// F1 cannot be mistaken for the initial state.
TEST_F(ConsoleDemo, CursorShowsInsertModeAsABlockAndHidesForAWait) {
  start();
  s().alt('i');
  ASSERT_TRUE(s().wait_for_row(8, "cursor: block") && s().wait_idle());
  EXPECT_EQ(s().cursor().shape, e2e::CursorShape::Block);
  EXPECT_TRUE(s().cursor().visible);
  s().alt('w');
  // Makes sure the next key goes to console_wait_key; sent too early, it could not be told from
  // one meant for the main loop.
  ASSERT_TRUE(s().wait_for_row(9, "waiting") && s().wait_idle());
  EXPECT_FALSE(s().cursor().visible) << "console_wait_key shows no cursor";
  s().press(e2e::Key::F1);
  ASSERT_TRUE(s().wait_for_row(7, "wait_key: 0") && s().wait_idle())
      << "a key without a character gives 0";
  s().alt('w');
  ASSERT_TRUE(s().wait_for_row(9, "waiting") && s().wait_idle());
  s().type("m");
  // 109 is the letter m, and it is not echoed on row 22, as the main loop never sees it.
  ASSERT_TRUE(s().wait_for_row(7, "wait_key: 109") && s().wait_idle());
  s().alt('i');
  ASSERT_TRUE(s().wait_for_row(8, "cursor: underline") && s().wait_idle());
  EXPECT_EQ(s().cursor().shape, e2e::CursorShape::Underline);
}

TEST_F(ConsoleDemo, BeepAndScrollingInsideThePrintArea) {
  start();
  s().alt('b');
  ASSERT_TRUE(s().wait_until([](const e2e::VirtualTerminal& t) { return t.bells() == 1; }));
  s().alt('s');
  ASSERT_TRUE(s().wait_for_row(19, "scrolled line 15") && s().wait_idle()) << s().screen().text();
  // The area has eleven rows and the lowest is blank, which leaves room for ten lines, 6 to 15.
  EXPECT_NE(s().row(10).find("scrolled line 6"), std::string::npos);
  EXPECT_EQ(s().row(20), std::string(80, ' ')) << "the last line end left a blank bottom row";
  EXPECT_NE(s().row(9).find("ready"), std::string::npos) << "rows above the area stay";
  EXPECT_EQ(s().cell(25, 80).text, "#") << "rows below the area stay";
}

}  // namespace

}  // namespace korvin
