// The terminal model of the harness: what it renders and what it sends.

#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <string>

namespace korvin {

namespace {

// The bytes move to row 3, column 5, write "hi" in columns 5 and 6, reset the attributes, write a
// plain blank in column 7 and a bold, blinking B in column 8, so the cursor ends at column 9. SGR
// 93 is bright yellow, palette entry 11 (8 + 3); SGR 44 is background 4.
TEST(VirtualTerminal, RendersTextColoursAndTheCursor) {
  e2e::VirtualTerminal vt;
  vt.feed("\x1b[3;5H\x1b[93;44mhi\x1b[0m \x1b[1;5mB");
  EXPECT_EQ(vt.row(3).substr(0, 9), "    hi B ");
  EXPECT_EQ(vt.cell(3, 5).fg, e2e::Color::palette(11));
  EXPECT_EQ(vt.cell(3, 5).bg, e2e::Color::palette(4));
  EXPECT_EQ(vt.cell(3, 7).bg, e2e::Color::default_color());
  EXPECT_TRUE(vt.cell(3, 8).bold);
  EXPECT_TRUE(vt.cell(3, 8).blink);
  EXPECT_EQ(vt.cursor().row, 3);
  EXPECT_EQ(vt.cursor().col, 9);
  vt.feed("\x1b[?25l\x1b[3 q");
  EXPECT_FALSE(vt.cursor().visible);
  EXPECT_EQ(vt.cursor().shape, e2e::CursorShape::Underline);
  EXPECT_EQ(vt.cell(0, 1).text, " ") << "outside the screen is a blank, not a crash";
  EXPECT_EQ(vt.cell(3, 81).text, " ");
}

// CSI 77 b repeats the last printed character 77 times: l in column 1, q in column 2, the repeats
// in columns 3 to 79, and k in column 80. One repeat too many would push k onto row 2.
TEST(VirtualTerminal, RepeatUpToTheLastColumnKeepsTheNextCharacterOnTheRow) {
  struct Case {
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"lq\x1b[77bk", "ASCII"},
      {"\x1b(0lq\x1b[77bk\x1b(B", "line drawing"},
      {"lq\x1b[7", "split across two feeds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::VirtualTerminal vt;
    vt.feed(c.bytes);
    // The third case stops inside the escape sequence, so the parser must keep its state between
    // feeds. This test selects the case by its description: change both strings together.
    if (std::string(c.why) == "split across two feeds") vt.feed("7bk");
    EXPECT_EQ(vt.cell(1, 79).text, vt.cell(1, 2).text);
    EXPECT_NE(vt.cell(1, 80).text, " ") << vt.text();
    EXPECT_EQ(vt.row(2), std::string(80, ' ')) << "nothing wrapped";
  }
}

TEST(VirtualTerminal, KeysFollowTheCursorKeyMode) {
  e2e::VirtualTerminal vt;
  EXPECT_EQ(vt.key_bytes(e2e::Key::Up), "\x1b[A");
  vt.feed("\x1b[?1h\x1b=");  // what ncurses sends for keypad mode
  EXPECT_EQ(vt.key_bytes(e2e::Key::Up), "\x1bOA");
  // With a modifier the CSI form is sent even in application mode. The parameter is 1 plus the
  // modifier bits: Shift (1) gives 2, Ctrl (4) gives 5.
  EXPECT_EQ(vt.key_bytes(e2e::Key::Left, e2e::kCtrl), "\x1b[1;5D");
  EXPECT_EQ(vt.key_bytes(e2e::Key::F1), "\x1bOP");
  EXPECT_EQ(vt.key_bytes(e2e::Key::F5, e2e::kShift), "\x1b[15;2~");
  EXPECT_EQ(vt.key_bytes(e2e::Key::Tab, e2e::kShift), "\x1b[Z");
  EXPECT_EQ(vt.key_bytes(e2e::Key::Backspace), "\x7f");
  EXPECT_EQ(vt.text_bytes("x", e2e::kAlt), "\x1bx");
  EXPECT_EQ(vt.text_bytes("\xc3\xa9"), "\xc3\xa9");
}

TEST(ModeDifferences, NamesWhatChanged) {
  termios a{};
  termios b = a;
  EXPECT_EQ(e2e::mode_differences(a, b), "");
  b.c_lflag = ECHO;
  b.c_cc[VMIN] = 1;
  const std::string said = e2e::mode_differences(a, b);
  EXPECT_NE(said.find("c_lflag"), std::string::npos);
  // The index of VMIN differs between platforms, so the expected name is built from the macro.
  EXPECT_NE(said.find("c_cc[" + std::to_string(VMIN) + "]"), std::string::npos);
}

}  // namespace

// A key sent to the master side reaches the program's input queue a moment
// later, through the kernel's buffer work; wait_idle must not take the
// moment between for an idle program.
TEST(Session, WaitIdleRightAfterSendingWaitsForTheKeyToBeRead) {
  e2e::Session s({CONSOLE_DEMO_PATH});
  ASSERT_TRUE(s.wait_for_row(9, "ready") && s.wait_idle()) << s.screen().text();
  // A key missed by wait_idle shows only when the timing is unlucky, so one round would prove
  // little.
  for (int n = 1; n <= 200; ++n) {
    s.type("k");
    ASSERT_TRUE(s.wait_idle());
    const std::string want = "keys read: " + std::to_string(n);
    ASSERT_EQ(s.row(6).substr(0, want.size()), want) << "key " << n << " counted as read";
  }
}

}  // namespace korvin
