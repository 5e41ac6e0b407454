/*
 * Checks that Q ends the process with status 0, a blank screen and the terminal restored once. The
 * exit happens inside run_program, so each case runs in a death-test child, where an exit handler
 * inspects the final screen and prints a line to stderr for EXPECT_EXIT to match.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/command_cycle.h"
#include "console/console.h"
#include "screen/app_state.h"
#include "tests/support/fake_terminal.h"

namespace korvin {

namespace {

// An atexit handler takes no arguments, so run_until_quit passes it the terminal and the expected
// colour through these.
FakeTerminal* quitting_terminal = nullptr;
int expected_background = 0;

// Runs in the child as it exits: reports whether the screen was cleared and
// the terminal restored, for the death test's message match.
void report_screen_at_exit() {
  const Screen& screen = console_screen();
  bool cleared = true;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& cell = screen.cell(r, c);
      if (cell.ch != ' ' || cell.bg != expected_background) cleared = false;
    }
  }
  std::fprintf(stderr, "%s, restored %d\n", cleared ? "screen blank" : "screen not blank",
               quitting_terminal->restores);
}

void run_until_quit(const char* keys, int background) {
  // Static, and constructed before the handler is registered, so it is destroyed only after the
  // handler has read it.
  static FakeTerminal terminal;
  quitting_terminal = &terminal;
  expected_background = background;
  app = AppState{};
  console_attach(terminal);
  terminal.type(keys);
  std::atexit(report_screen_at_exit);
  run_program();
}

TEST(QuitDeathTest, QEndsWithExitStatusZeroOnAClearedScreen) {
  struct Case {
    const char* keys;
    int background;
    const char* why;
  };
  const Case cases[] = {
      {"q\r", 0, "lower case"},
      {"Q\r", 0, "upper case"},
      {"b.55\rquit\r", 0, "after an entry; only the letter counts"},
      {"c\rq\r", 1, "in colour presentation the cleared screen is blue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EXIT(run_until_quit(c.keys, c.background), testing::ExitedWithCode(0),
                "screen blank, restored 1");
  }
}

}  // namespace

}  // namespace korvin
