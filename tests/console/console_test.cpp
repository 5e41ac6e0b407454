#include "console/console.h"

#include <gtest/gtest.h>

#include "tests/support/fake_terminal.h"

namespace {

TEST(Console, ClockCountsHundredthsSinceMidnight) {
  FakeTerminal terminal;
  console_attach(terminal);
  terminal.set_time(((13 * 60 + 5) * 60 + 7) * 100 + 25);
  EXPECT_EQ(console_clock(), 47107.25f);
}

TEST(Console, WaitKeyGivesCodeZeroForKeysWithoutACharacter) {
  FakeTerminal terminal;
  console_attach(terminal);
  terminal.press(Key{KeyCode::Function, 1, 0});
  terminal.type("m");
  EXPECT_EQ(console_wait_key(), std::string(1, '\0'));
  EXPECT_EQ(console_wait_key(), "m");
}

}  // namespace
