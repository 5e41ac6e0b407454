/*
 * Checks what the main screen shows, cell by cell, while the program runs on a recording terminal.
 * start() runs the program up to its first wait for a key, enter() runs one command cycle for a
 * typed line, and the tests then read characters, colours and the global app. Cycles build on each
 * other inside a test, so what one entry leaves on the screen is part of what the next one is
 * checked against. Two tests call the show and draw functions directly, without a command cycle.
 */
#include "screen/main_screen.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "console/console.h"
#include "entry/parse_entry.h"
#include "screen/app_state.h"
#include "tests/support/app_fixture.h"

namespace korvin {

namespace {

using MainScreen = AppFixture;

TEST_F(MainScreen, StartUpScreenMatchesThePictureCellForCell) {
  start();
  EXPECT_EQ(rows(), kStartScreen);
  // The first frame the user sees is the one shown while the entry waits.
  ASSERT_FALSE(terminal.frames.empty());
  for (int r = 1; r <= Screen::kRows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(terminal.frames.front().row_text(r), screen().row_text(r));
  }
  EXPECT_EQ(screen().print_top(), 1);
  EXPECT_EQ(screen().print_bottom(), 25);
}

TEST_F(MainScreen, StartUpShowsTheStoredResultsWithoutRunningTheEquations) {
  start();
  // The equations would give 0.5998782 for the API 1990 Cd and exactly 0 for
  // its residual; the stored results are the rounded literals.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(app.cd_api1990), std::bit_cast<std::uint32_t>(0.59988f));
  EXPECT_EQ(app.residual_api1990, 0.00001f);
  // The float nearest to 4.00001, written out as a double; the same goes for 0.35 below. Widening
  // a float is exact, so the comparison admits that one value.
  EXPECT_EQ(static_cast<double>(app.diameter), 4.000010013580322);
  EXPECT_EQ(static_cast<double>(app.beta), 0.3499999940395355);
  EXPECT_EQ(app.color_mode, 0);
  EXPECT_EQ(app.tap_code, 1);
}

TEST_F(MainScreen, MonochromeSetsNoColour) {
  start();
  expect_monochrome();
  EXPECT_FALSE(screen().color_enabled());
}

TEST_F(MainScreen, FirstCDrawsTheColourPresentationSecondCTurnsItOff) {
  start();
  enter("c");
  EXPECT_EQ(app.color_mode, 1);
  EXPECT_EQ(app.cycle_state, CYCLE_COLOR);
  EXPECT_EQ(app.command_code, CMD_NONE);
  EXPECT_EQ(rows(), kStartScreen);
  expect_colour_main_screen();

  enter("C");
  EXPECT_EQ(app.color_mode, 0);
  EXPECT_EQ(rows(), kStartScreen);
  EXPECT_FALSE(screen().color_enabled());
  expect_monochrome();

  enter("c");
  EXPECT_EQ(app.color_mode, 1);
  expect_colour_main_screen();
  EXPECT_EQ(terminal.beeps, 0);
}

TEST_F(MainScreen, EntryFieldColoursInColourPresentation) {
  start();
  enter("c");
  // The next cycle blanks the field for the typing in bright white.
  enter_until_wait("b.5");
  for (int c = 41; c <= 65; ++c) {
    EXPECT_EQ(cell(20, c).fg, 15) << c;
    EXPECT_EQ(cell(20, c).bg, 1) << c;
  }
  EXPECT_EQ(text(20, 42, 3), "b.5");

  // enter_until_wait left the cycle by an exception, with b.5 typed and no Enter, so the second
  // half begins from a fresh state.
  reset();
  start();
  enter("c");
  enter("b.55");
  EXPECT_EQ(text(20, 41, 5), "Wait ");
  for (int c = 41; c <= 65; ++c) EXPECT_EQ(cell(20, c).fg, 10) << c;
  // Values written after "Wait" are yellow again.
  for (int c = 35; c <= 45; ++c) EXPECT_EQ(cell(7, c).fg, 14) << c;
  for (int c = 55; c <= 65; ++c) EXPECT_EQ(cell(18, c).fg, 14) << c;
}

TEST_F(MainScreen, ResidualTooWideCoversThePercentSignUntilTheNextRedraw) {
  start();
  enter("m.2");  // (0.2 - 0.59988) x 100 / 0.2 = -199.94
  EXPECT_EQ(text(7, 49, 8), "%-199.94");
  // The wide text filled columns 49 to 56. The new residual, (0.607 - 0.59988) x 100 / 0.607 =
  // 1.17, goes into columns 49 to 54, and the 94 of -199.94 stays behind in 55 and 56, over the
  // percent sign.
  enter("m.607");
  // The blank covers only the six cells of the field.
  EXPECT_EQ(text(7, 49, 8), "  1.1794");
  enter("c");
  EXPECT_EQ(text(7, 49, 8), "  1.17% ");
}

TEST_F(MainScreen, BetaTooWideCoversTheFrameSideAndTheRestoreKeepsTheRemnant) {
  start();
  // The index of the next frame to come. It holds while no frame has been dropped from the front,
  // that is, up to kKeptFrames frames in all.
  const std::size_t before = terminal.frames.size();
  enter("b12345");
  // The first frame of the error indication shows the value as typed.
  ASSERT_GT(terminal.frames.size(), before);
  // Eleven characters from column 56 on reach column 66, the right side of the frame. Writing the
  // old value back covers the field up to column 65, so the last 0 of the wide text remains.
  EXPECT_EQ(screen_text(terminal.frames[before], 12, 55, 12), " %12345.0000");
  EXPECT_EQ(text(12, 55, 12), "  0.3500   0") << "the restored value leaves column 66";
  EXPECT_EQ(app.beta, 0.35f);
  enter("c");
  EXPECT_EQ(text(12, 55, 12), "  0.3500   ║");
}

TEST_F(MainScreen, LongEntryRunsOverTheFrameAndStaysUntilTheRedraw) {
  start();
  // Equal signs are ignored by the parser: 31 characters from column 42.
  enter("b=.55==========================");
  EXPECT_EQ(text(20, 66, 7), "=======");
  // The new cycle clears the 25 cells from column 41 to 65, so the seven equal signs from column
  // 66 on outlast it until c redraws the screen.
  enter("d2");
  EXPECT_EQ(text(20, 41, 32), "Wait" + std::string(21, ' ') + "=======");
  enter("c");
  EXPECT_EQ(text(20, 41, 32), std::string(25, ' ') + "║      ");
}

TEST_F(MainScreen, InputShowsSetTheCycleStateAndOnlyAnMCommandTakesTheTypedM) {
  struct Case {
    void (*show)();
    std::int16_t command_code;
    std::int16_t cycle_state;
    float measured_cd;
    const char* why;
  };
  const Case cases[] = {
      {show_beta, CMD_BETA, CYCLE_COMPUTE, 0.59988f, "beta"},
      {show_diameter, CMD_DIAMETER, CYCLE_COMPUTE, 0.59988f, "diameter"},
      {show_reynolds, CMD_REYNOLDS, CYCLE_COMPUTE, 0.59988f, "reynolds"},
      {show_coefficients, CMD_BETA, CYCLE_HELP, 0.59988f, "coefficients leave the state"},
      {show_residuals, CMD_BETA, CYCLE_HELP, 0.59988f, "residuals leave the state"},
      {show_measured_cd, CMD_MEASURED, CYCLE_SHOW, 0.7f, "an M command takes the typed M"},
      {show_measured_cd, CMD_MEASURED - CMD_NEGATIVE_OFFSET, CYCLE_SHOW, 0.7f,
       "so does M with a negative number"},
      {show_measured_cd, CMD_NONE, CYCLE_SHOW, 0.59988f, "a redraw keeps M"},
      {show_measured_cd, CMD_HELP, CYCLE_SHOW, 0.59988f, "the help's redraw keeps M"},
      {show_measured_cd, CMD_BETA, CYCLE_SHOW, 0.59988f, "after B, D or R M is set by the cycle"},
      {show_measured_cd, CMD_INVALID, CYCLE_SHOW, 0.59988f, "the error indication keeps M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    app = AppState{};
    app.entered_measured_cd = 0.7f;
    app.command_code = c.command_code;
    // A marker that differs from the states the shows in the table set, so the rows that still
    // expect it prove that the state was left alone.
    app.cycle_state = CYCLE_HELP;
    c.show();
    EXPECT_EQ(app.cycle_state, c.cycle_state);
    EXPECT_EQ(app.measured_cd, c.measured_cd);
  }
}

TEST_F(MainScreen, ValueFieldsAreBlankedThenWrittenInPlace) {
  // start() is not called here, so the print area is set by hand before the drawing. The checks
  // come after all six shows, so a show that wrote into another one's field would be noticed.
  console_set_print_area(1, 25);
  draw_main_screen();
  app.beta = 0.001f;
  app.diameter = 123.5f;
  app.reynolds = 2500000.0f;
  app.measured_cd = 0.607f;
  app.cd_api1985 = 0.0f;
  app.residual_asme1984 = 100.0f;
  show_beta();
  show_diameter();
  show_reynolds();
  show_measured_cd();
  show_coefficients();
  show_residuals();
  EXPECT_EQ(text(12, 55, 11), "  0.0010   ");
  EXPECT_EQ(text(14, 55, 11), "123.5000   ");
  EXPECT_EQ(text(16, 55, 11), "  2.50E+06 ");
  EXPECT_EQ(text(18, 55, 11), "  0.60700  ");
  EXPECT_EQ(text(8, 35, 11), "  0.00000  ");
  EXPECT_EQ(text(9, 49, 7), "100.00%");
}

}  // namespace

}  // namespace korvin
