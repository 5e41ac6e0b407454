// The console operations over the process-wide Screen and a FakeTerminal:
// the clock, the key reads, the bell, when the screen is shown, the end.

#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/fake_terminal.h"

namespace korvin {

namespace {

// Runs the console functions against the one process-wide Screen, with a FakeTerminal in place of
// the device so that shown frames, beeps, cursor shapes and sleeps can be counted. The fixture
// attaches its own terminal before each test, and an attach also resets the Screen, so what one
// test wrote does not reach the next. Writing changes just the Screen; a key read that has to wait
// is what presents it. The tests of the program's end run inside EXPECT_EXIT, since end_program
// leaves the process, and the detach tests check which terminal is still used once an attachment
// is over.
constexpr long hms(int h, int m, int s, int c) { return ((h * 60L + m) * 60 + s) * 100 + c; }

class ConsoleTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so terminal_ starts with its counts at zero while
  // the attach renews the shared Screen.
  void SetUp() override { console_attach(terminal_); }
  FakeTerminal terminal_;
};

TEST_F(ConsoleTest, AttachStartsAFreshScreen) {
  // Gives the first attachment a print area down to row 25 and text on row 1, so that the second
  // attach has both to undo: the area must end at row 24 again.
  console_set_print_area();
  console_print("old");
  FakeTerminal other;
  console_attach(other);
  EXPECT_EQ(console_screen().row_text(1), std::string(80, ' '));
  EXPECT_EQ(console_screen().print_top(), 1);
  EXPECT_EQ(console_screen().print_bottom(), 24);
  EXPECT_EQ(&console_terminal(), &other);
}

TEST_F(ConsoleTest, OperationsWriteIntoTheScreen) {
  console_set_print_area(1, 25);
  console_set_color(14, 1, 8);
  console_clear();
  console_locate(3, 5);
  // "ab" takes columns 5 and 6 and leaves the cursor in 7, so the tab to 10 writes three blanks in
  // 7 to 9 and "c" lands in 10. The line end then moves the cursor to row 4.
  console_print("ab");
  console_tab(10);
  console_print_line("c");
  const Screen& s = console_screen();
  EXPECT_EQ(s.row_text(3).substr(0, 10), "    ab   c");
  EXPECT_EQ(s.cell(3, 9), (Cell{' ', 14, 1, false})) << "tab blanks in the current colours";
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.border(), 8);
  // Going from monochrome to colour sets the screen up anew, which is why the area set to 1 to 25
  // above ends at row 24 afterwards.
  console_set_color_enabled(true);
  EXPECT_TRUE(s.color_enabled());
  EXPECT_EQ(s.print_bottom(), 24);
  EXPECT_EQ(terminal_.presents, 0) << "writing alone shows nothing";
}

TEST_F(ConsoleTest, ClockIsSecondsSinceMidnightInHundredths) {
  struct Case {
    long hundredths;
    float expected;
    const char* why;
  };
  const Case cases[] = {
      {0, 0.0f, "midnight"},
      {1, 0.01f, "the first hundredth, rounded to single"},
      {hms(13, 5, 7, 25), 47107.25f, "a time exact in binary"},
      {hms(12, 0, 0, 10), 43200.1f, "noon and a tenth"},
      {hms(23, 59, 59, 99), 86399.99f, "the last hundredth of the day"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    terminal_.set_time(c.hundredths);
    // The comparison is exact: the clock must give the float nearest to the hundredths, just as
    // the literal does. Late in the day floats lie 1/128 second apart, so 86399.99 is held as
    // 86399.9921875, still below 86400.
    EXPECT_EQ(console_clock(), c.expected);
  }
}

TEST_F(ConsoleTest, ClockFallsBackToZeroAtMidnight) {
  terminal_.set_time(hms(23, 59, 59, 98));
  // Each reading moves the fake clock on by 3 hundredths: the first call sees 23:59:59.98, the
  // second 24:00:00.01, which wraps to 0.01.
  terminal_.set_clock_step(3);
  const float before = console_clock();
  const float after = console_clock();
  EXPECT_LT(after, before);
  EXPECT_EQ(after, 0.01f);
  EXPECT_GE(after, 0.0f);
  EXPECT_LT(before, 86400.0f);
}

TEST_F(ConsoleTest, WaitKeyGivesOneCharacterOrCodeZero) {
  struct Case {
    Key key;
    std::string expected;
    const char* why;
  };
  // The code-zero results are built with a count, because a std::string made from the literal "\0"
  // would be empty, and the test needs a string of length one.
  const Case cases[] = {
      {char_key('m'), "m", "a letter"},
      {char_key('M'), "M", "the other case"},
      {char_key(13), "\r", "Enter has a character"},
      {char_key(3), "\x03", "Ctrl-C has a character"},
      {Key{KeyCode::Function, 1, 0}, std::string(1, '\0'), "F1"},
      {Key{KeyCode::Left, 0, kModCtrl}, std::string(1, '\0'), "Ctrl-Left"},
      {Key{KeyCode::Alt, 'm', 0}, std::string(1, '\0'), "Alt-m is never the letter m"},
      {Key{KeyCode::Delete}, std::string(1, '\0'), "Del"},
      {Key{KeyCode::CtrlBreak}, std::string(1, '\0'), "Ctrl-Break"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    terminal_.press(c.key);
    // The "z" queued behind the key shows whether the first read took all of it: a second byte
    // left from a function key would come out before "z".
    terminal_.type("z");
    EXPECT_EQ(console_wait_key(), c.expected);
    EXPECT_EQ(console_wait_key(), "z") << "nothing of the key is left over";
  }
}

TEST_F(ConsoleTest, WaitKeyShowsTheScreenWithoutCursorEchoOrMove) {
  console_set_print_area(1, 25);
  console_locate(7, 9);
  console_print("x");
  // arrive hands the key over when the read blocks, so the read has to present first. A key queued
  // with type would already be waiting and no frame would be shown.
  terminal_.arrive(char_key('m'));
  EXPECT_EQ(console_wait_key(), "m");
  ASSERT_EQ(terminal_.presents, 1);
  EXPECT_EQ(terminal_.frames.back().row_text(7).substr(0, 10), "        x ");
  EXPECT_EQ(terminal_.cursor, CursorShape::Hidden);
  EXPECT_EQ(console_screen().cursor_row(), 7);
  EXPECT_EQ(console_screen().cursor_col(), 10);
  EXPECT_EQ(console_screen().row_text(7).substr(0, 10), "        x ") << "no echo";
}

TEST_F(ConsoleTest, ReadKeyShowsTheCursorOnlyWhileItWaits) {
  console_locate(20, 42);
  terminal_.arrive(char_key('a'));
  EXPECT_EQ(console_read_key(CursorShape::Block), char_key('a'));
  EXPECT_EQ(terminal_.presents, 1);
  // Two entries mean the shape was set for the wait and hidden again after it, with nothing in
  // between.
  ASSERT_EQ(terminal_.cursor_history.size(), 2u);
  EXPECT_EQ(terminal_.cursor_history[0], CursorShape::Block);
  EXPECT_EQ(terminal_.cursor_history[1], CursorShape::Hidden);
  EXPECT_EQ(terminal_.frames.back().cursor_row(), 20);
  EXPECT_EQ(terminal_.frames.back().cursor_col(), 42);
}

TEST_F(ConsoleTest, KeysAlreadyWaitingAreReadWithoutShowingTheScreen) {
  terminal_.type("ab");
  terminal_.arrive(char_key('c'));
  EXPECT_TRUE(console_key_waiting());
  EXPECT_EQ(console_read_key(CursorShape::Underline), char_key('a'));
  EXPECT_EQ(console_read_key(CursorShape::Underline), char_key('b'));
  EXPECT_EQ(terminal_.presents, 0);
  // The "c" given by arrive does not count as waiting until a read blocks, so after "a" and "b"
  // the queue is empty.
  EXPECT_FALSE(console_key_waiting());
  EXPECT_EQ(console_read_key(CursorShape::Underline), char_key('c'));
  EXPECT_EQ(terminal_.presents, 1) << "shown once, when the program would block";
}

TEST_F(ConsoleTest, BeepAndSleepGoToTheTerminal) {
  console_beep();
  console_beep();
  EXPECT_EQ(terminal_.beeps, 2);
  console_sleep_briefly();
  EXPECT_GT(terminal_.slept_ms, 0);
  console_present();
  EXPECT_EQ(terminal_.presents, 1);
}

// Ends the process as end_program does, reporting on standard error what it
// was last given to show, for the death tests to read.
class ReportingTerminal : public FakeTerminal {
 public:
  void restore() override {
    // Needs at least one frame presented before the end, since back() on an empty vector is
    // undefined.
    const Screen& s = frames.back();
    bool blank = true;
    bool blue = true;
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int col = 1; col <= Screen::kCols; ++col) {
        blank = blank && s.cell(row, col).ch == ' ';
        blue = blue && s.cell(row, col).bg == 1;
      }
    }
    // The excerpt is columns 41 to 56 of row 20. It is cut by bytes of UTF-8, which match columns
    // while the row holds ASCII.
    std::fprintf(stderr, "restored: %s %s cursor %d,%d row20 [%s]\n", blank ? "blank" : "written",
                 blue ? "blue" : "mixed", s.cursor_row(), s.cursor_col(),
                 s.row_text(20).substr(40, 16).c_str());
  }
};

// The print area is cut down to rows 10 to 12 just before the end, so a clear limited to it would
// leave "text" on row 20 and the cursor on row 10. The expected report has neither.
TEST(ConsoleEnd, EndProgramClearsTheWholeScreenInTheCurrentColours) {
  EXPECT_EXIT(
      {
        ReportingTerminal terminal;
        console_attach(terminal);
        console_set_color_enabled(true);
        console_set_print_area(1, 25);
        console_set_color(14, 1, 8);
        console_locate(20, 1);
        console_print("text");
        console_set_print_area(10, 12);  // the end clears all of it anyway
        end_program();
      },
      ::testing::ExitedWithCode(0), "restored: blank blue cursor 1,1");
}

// The 11 characters from column 41 leave the cursor in column 52. The background is still 0, hence
// "mixed", and the stars and the bracket are escaped because the expected output is a regular
// expression.
TEST(ConsoleEnd, EndWithoutClearLeavesTheScreen) {
  EXPECT_EXIT(
      {
        ReportingTerminal terminal;
        console_attach(terminal);
        console_set_print_area(1, 25);
        console_locate(20, 41);
        console_print(" b=1*Break*");
        end_program_without_clear();
      },
      ::testing::ExitedWithCode(0),
      "restored: written mixed cursor 20,52 row20 \\[ b=1\\*Break\\* ");
}

// The inner block destroys the attachment first and the terminal after it, so end_program runs
// with no device and must still exit with code 0. The empty pattern accepts whatever standard
// error holds.
TEST(ConsoleDetach, ATerminalThatGoesAwayIsNotUsedAgain) {
  EXPECT_EXIT(
      {
        {
          FakeTerminal gone;
          const ConsoleAttachment attachment(gone);
        }
        end_program();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ConsoleDetach, DetachingAnotherTerminalKeepsTheAttachedOne) {
  FakeTerminal attached;
  const ConsoleAttachment attachment(attached);
  {
    FakeTerminal other;
    // Detaching compares terminals: one that is not attached leaves the attachment as it was, so
    // the beep below still reaches the first.
    console_detach(other);
  }
  console_beep();
  EXPECT_EQ(attached.beeps, 1);
  EXPECT_TRUE(console_attached());
}

// Every operation that reaches the device, once its owner has let it go: none
// may touch the old device or crash, a key read ends a line as Ctrl-Break
// does, and the clock still moves so that a timed wait ends.
TEST(ConsoleDetach, OperationsAfterTheEndOfTheAttachmentReachNoDevice) {
  FakeTerminal old;
  { const ConsoleAttachment attachment(old); }
  ASSERT_FALSE(console_attached());
  console_beep();
  console_present();
  EXPECT_FALSE(console_key_waiting());
  EXPECT_EQ(console_read_key(CursorShape::Underline).code, KeyCode::CtrlBreak);
  EXPECT_EQ(console_wait_key(), std::string(1, '\0'));
  const float before = console_clock();
  for (int i = 0; i < 100; ++i) console_sleep_briefly();
  EXPECT_GT(console_clock(), before);
  // The old terminal outlives its attachment here, so its counts can still be read, and they must
  // not have moved.
  EXPECT_EQ(old.beeps, 0);
  EXPECT_EQ(old.presents, 0);
  EXPECT_EQ(old.clock_readings, 0);
  EXPECT_EQ(old.slept_ms, 0);
  EXPECT_TRUE(old.cursor_history.empty());
}

}  // namespace

}  // namespace korvin
