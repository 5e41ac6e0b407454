/*
 * Puts the whole program on a recording terminal and reads back what it drew. reset() gives the
 * global app, the console and the terminal a fresh start; run_program and run_command_cycle then
 * take the queued keys, and KeysExhausted, thrown where a key is missing, marks the end of a run.
 * The reading helpers turn cell codes into UTF-8, and the two expect functions compare the colours
 * of the full screen cell by cell.
 */
#include "tests/support/app_fixture.h"

#include "app/command_cycle.h"
#include "console/console.h"
#include "console/cp437.h"
#include "screen/app_state.h"

namespace korvin {

namespace {

constexpr long kTenOClock = 10L * 60 * 60 * 100;

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

void RecordingTerminal::present(const Screen& screen) {
  FakeTerminal::present(screen);
  // One entry per call, without a limit, while frames drops its oldest beyond kKeptFrames; the
  // indexes of the two match until then.
  present_times.push_back(time());
  present_beeps.push_back(beeps);
}

AppFixture::AppFixture() { reset(); }

void AppFixture::reset() {
  app = AppState{};
  // The console lets go of the old terminal before that one is overwritten, and is attached again
  // to the new one. The clock is set after the assignment, which brings it back to 0.
  attachment_.reset();
  terminal = RecordingTerminal{};
  attachment_.emplace(terminal);
  terminal.set_time(kTenOClock);
}

void AppFixture::start() {
  try {
    run_program();
  } catch (const KeysExhausted&) {
  }
}

// Keys that the cycle does not read stay queued for the next one; one key too few throws
// KeysExhausted out of the test.
void AppFixture::enter(std::string_view line, std::string_view then) {
  terminal.type(line);
  terminal.type("\r");
  terminal.type(then);
  run_command_cycle();
}

void AppFixture::enter_until_wait(std::string_view keys) {
  terminal.type(keys);
  EXPECT_THROW(run_command_cycle(), KeysExhausted) << "the cycle did not wait for a key";
}

const Screen& AppFixture::screen() const { return console_screen(); }

const Cell& AppFixture::cell(int row, int col) const { return screen().cell(row, col); }

std::string AppFixture::row(int r) const { return trim_right(screen().row_text(r)); }

std::string AppFixture::text(int row, int col, int length) const {
  return screen_text(screen(), row, col, length);
}

std::string screen_text(const Screen& s, int row, int col, int length) {
  std::string out;
  // The length counts cells and not bytes: a frame piece is one cell but three bytes of UTF-8.
  for (int c = col; c < col + length; ++c) append_utf8(out, cp437_to_unicode(s.cell(row, c).ch));
  return out;
}

namespace {

bool is_frame_piece(std::uint8_t ch) {
  for (std::uint8_t piece : {182, 186, 187, 188, 196, 199, 200, 201, 205}) {
    if (ch == piece) return true;
  }
  return false;
}

int colour_main_screen_fg(int row, int col, std::uint8_t ch) {
  // The ranges by position come before the test of the character, so the title, the key line and
  // the prompt have their colour in blank cells too. Columns 6 to 75 are the 70 characters of the
  // title.
  if (row == 2 && col >= 6 && col <= 75) return 3;
  if (row == 23 && col >= 12 && col <= 69) return 3;
  if (row == 20 && col >= 18 && col <= 40) return 2;
  if (is_frame_piece(ch)) return 2;
  return 14;
}

}  // namespace

void AppFixture::expect_colour_main_screen() const {
  EXPECT_EQ(screen().border(), 8);
  EXPECT_TRUE(screen().color_enabled());
  int wrong = 0;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& x = cell(r, c);
      const int fg = colour_main_screen_fg(r, c, x.ch);
      // Each wrong cell is counted but the first five alone are described, so a screen in the
      // wrong colour gives five messages and a total instead of one message per cell.
      if ((x.fg != fg || x.bg != 1 || x.blink) && ++wrong <= 5) {
        ADD_FAILURE() << "cell (" << r << ", " << c << ") is " << int{x.fg} << " on " << int{x.bg}
                      << ", expected " << fg << " on 1";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

void AppFixture::expect_monochrome() const {
  EXPECT_EQ(screen().border(), 0);
  int wrong = 0;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& x = cell(r, c);
      if ((x.fg != 7 || x.bg != 0 || x.blink) && ++wrong <= 5) {
        ADD_FAILURE() << "cell (" << r << ", " << c << ") is " << int{x.fg} << " on " << int{x.bg}
                      << ", expected 7 on 0";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

std::vector<std::string> AppFixture::rows() const {
  std::vector<std::string> out;
  for (int r = 1; r <= Screen::kRows; ++r) out.push_back(row(r));
  return out;
}

}  // namespace korvin
