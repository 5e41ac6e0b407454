#pragma once
// Runs the whole program on a FakeTerminal: type keys, advance the clock, read
// back cells and colours. The program's loop never returns; a run ends where
// it waits for a key that has not been typed (KeysExhausted).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/start_screen.h"

namespace korvin {

// A FakeTerminal that also notes the clock and the beeps so far at each
// presented frame.
class RecordingTerminal : public FakeTerminal {
 public:
  void present(const Screen& screen) override;
  std::vector<long> present_times;  // hundredths since midnight
  std::vector<int> present_beeps;
};

class AppFixture : public testing::Test {
 protected:
  // A fresh program state, the console attached, the clock at 10:00.
  AppFixture();

  // Runs the program from its start until it waits for the first entry.
  void start();
  // Back to a freshly started process: state, console, terminal, clock.
  void reset();

  // Types the line and Enter, and then the keys `then` (for the help pages),
  // and runs exactly one command cycle.
  void enter(std::string_view line, std::string_view then = {});
  // Types the keys and runs a command cycle until it waits for one more key.
  void enter_until_wait(std::string_view keys);

  const Screen& screen() const;
  const Cell& cell(int row, int col) const;
  // A row as UTF-8, trailing blanks removed.
  std::string row(int r) const;
  // `length` cells from (row, col) as UTF-8, blanks kept.
  std::string text(int row, int col, int length) const;
  // The whole screen as 25 rows, trailing blanks removed.
  std::vector<std::string> rows() const;

  // Checks every cell of a freshly drawn main screen in colour presentation:
  // frames, rules and prompt green, title and key line cyan, the rest yellow,
  // all on blue, border dark grey.
  void expect_colour_main_screen() const;
  // Checks that every cell is light grey on black.
  void expect_monochrome() const;

  RecordingTerminal terminal;

 private:
  // After the terminal, so the console lets it go before it is destroyed.
  std::optional<ConsoleAttachment> attachment_;
};

// `length` cells of a screen from (row, col) as UTF-8, blanks kept.
std::string screen_text(const Screen& s, int row, int col, int length);

}  // namespace korvin
