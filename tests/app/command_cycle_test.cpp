/*
 * Types whole entries at a fake terminal and checks what each leaves in the global app state, on
 * the screen and in the beep count. An accepted B or D runs the equations and takes the API 1990
 * Cd as M; an accepted M only recomputes the residuals, (M - Cd) x 100 / M. A failed entry beeps
 * twice and puts back the inputs saved at the start of its cycle. The last two tests skip the
 * keyboard and call the residual and refusal checks directly on a state they fill in.
 */
#include "app/command_cycle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/app_state.h"
#include "tests/support/app_fixture.h"

namespace korvin {

namespace {

using CommandCycle = AppFixture;

// The fields of the equation table and of M, as the screen shows them.
struct Shown {
  // Index 0 is screen row 7, the API 1990 equation, and indexes 1 and 2 are rows 8 and 9. Leading
  // blanks are kept, so a comparison also checks alignment.
  std::string cd[3];
  std::string residual[3];
  std::string measured;
};

Shown shown(const Screen& s) {
  Shown out;
  for (int i = 0; i < 3; ++i) {
    out.cd[i] = screen_text(s, 7 + i, 36, 8);
    out.residual[i] = screen_text(s, 7 + i, 49, 6);
  }
  out.measured = screen_text(s, 18, 56, 8);
  return out;
}

// The residuals follow from the shown figures: for M = 0.607 and the Cd 0.59988, 0.00712 x 100 /
// 0.607 = 1.17. Dividing by the Cd instead would give 1.19.
TEST_F(CommandCycle, WorkedResults) {
  struct Case {
    std::vector<const char*> entries;
    Shown expected;
    const char* why;
  };
  const Case cases[] = {
      {{"b.55"},
       {{" 0.60701", " 0.60596", " 0.60629"}, {"  0.00", "  0.17", "  0.12"}, " 0.60701"},
       "B runs both equations, M follows the API 1990 Cd"},
      {{"b.55", "d1.939", "r2.5e6"},
       {{" 0.60506", " 0.60683", " 0.60461"}, {"  0.00", " -0.29", "  0.07"}, " 0.60506"},
       "the help-page example inputs"},
      {{"m.607"},
       {{" 0.59988", " 0.59949", " 0.59998"}, {"  1.17", "  1.24", "  1.16"}, " 0.60700"},
       "M alone keeps the stored Cds and recomputes the residuals"},
      {{"b = 0.55", "D=1.939", "r 2 500 000"},
       {{" 0.60506", " 0.60683", " 0.60461"}, {"  0.00", " -0.29", "  0.07"}, " 0.60506"},
       "blanks, equal signs and upper case are the same entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Entries build on each other. Without a fresh start the case that types only M would keep the
    // Cds of the case before it.
    reset();
    start();
    for (const char* entry : c.entries) enter(entry);
    const Shown got = shown(screen());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(got.cd[i], c.expected.cd[i]) << "Cd row " << 7 + i;
      EXPECT_EQ(got.residual[i], c.expected.residual[i]) << "residual row " << 7 + i;
    }
    EXPECT_EQ(got.measured, c.expected.measured);
    EXPECT_EQ(terminal.beeps, 0);
  }
}

TEST_F(CommandCycle, AcceptedInputSetsMToTheApi1990CdAndItsResidualToZero) {
  start();
  enter("b.5");
  EXPECT_EQ(app.measured_cd, app.cd_api1990);
  // Compared as bits because -0.0f == 0.0f holds; only a positive zero has the bit pattern 0.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(app.residual_api1990), 0u);
  EXPECT_EQ(app.cycle_state, CYCLE_SHOW);
  EXPECT_EQ(text(20, 41, 25), "Wait" + std::string(21, ' ')) << "Wait stays until the next cycle";

  const float cd_api1990 = app.cd_api1990;
  const float cd_api1985 = app.cd_api1985;
  enter("m.607");
  EXPECT_EQ(app.measured_cd, 0.607f);
  EXPECT_EQ(app.cd_api1990, cd_api1990) << "M runs no equation";
  EXPECT_EQ(app.cd_api1985, cd_api1985);

  // A typed M lasts only until the next accepted D, so an M has to be entered after the D it is
  // meant for.
  enter("d2");
  EXPECT_NE(app.measured_cd, 0.607f) << "a new D replaces the typed M";
  EXPECT_EQ(app.measured_cd, app.cd_api1990);
  EXPECT_EQ(text(18, 56, 8), text(7, 36, 8));
}

TEST_F(CommandCycle, NegativeNumberAfterALetterIsTakenAsItsMagnitude) {
  start();
  enter("b.5");
  const std::vector<std::string> positive = rows();
  reset();
  start();
  enter("b-.5");
  EXPECT_EQ(app.beta, 0.5f);
  EXPECT_EQ(rows(), positive);
  EXPECT_EQ(terminal.beeps, 0);
}

TEST_F(CommandCycle, LetterAloneSetsItsVariableToOne) {
  start();
  enter("d");
  EXPECT_EQ(app.diameter, 1.0f);
  EXPECT_EQ(text(14, 55, 8), "  1.0000");
  EXPECT_EQ(terminal.beeps, 0);

  enter("b");  // beta 1 lies outside both equations
  EXPECT_EQ(terminal.beeps, 2);
  EXPECT_EQ(app.beta, 0.35f);
  EXPECT_EQ(text(12, 56, 7), " 0.3500");
}

TEST_F(CommandCycle, RejectedBetaShowsZeroCdsAndKeepsTheOldResiduals) {
  start();
  enter("b.55");
  const Shown before = shown(screen());
  // The number of frames so far is the index of the first frame the next entry presents. The
  // ASSERT has to come before that index is used, or the read could run past the end.
  const std::size_t frames_before = terminal.frames.size();

  enter("b1.5");
  ASSERT_GT(terminal.frames.size(), frames_before);
  const Screen& during = terminal.frames[frames_before];
  EXPECT_EQ(screen_text(during, 12, 56, 7), " 1.5000") << "the new value shows before the restore";

  // A rejection leaves a mixed screen: the Cds are 0, while the residuals were not recomputed and
  // still belong to b.55. Only the inputs are put back.
  const Shown after = shown(screen());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(after.cd[i], " 0.00000");
    EXPECT_EQ(after.residual[i], before.residual[i]);
  }
  EXPECT_EQ(after.measured, before.measured);
  EXPECT_EQ(text(12, 56, 7), " 0.5500");
  EXPECT_EQ(app.beta, 0.55f);
  EXPECT_EQ(app.cd_api1990, 0.0f);
  EXPECT_EQ(app.cd_api1985, 0.0f);
  EXPECT_EQ(app.cd_asme1984, 0.0f);
  EXPECT_EQ(terminal.beeps, 2);

  enter("m.6");  // against Cds of 0
  for (int i = 0; i < 3; ++i) EXPECT_EQ(text(7 + i, 49, 6), "100.00");
}

TEST_F(CommandCycle, RejectedDiameterRestoresAllFourInputs) {
  start();
  enter("b.55");
  enter("m.607");
  // Only D is refused, yet the M typed one cycle earlier must survive too. It must not fall back
  // to the API 1990 Cd, as it would after an accepted D.
  enter("d.05");
  EXPECT_EQ(app.beta, 0.55f);
  EXPECT_EQ(app.diameter, 4.00001f);
  EXPECT_EQ(app.reynolds, 200000.0f);
  EXPECT_EQ(app.measured_cd, 0.607f);
  EXPECT_EQ(text(14, 55, 8), "  4.0000");
  EXPECT_EQ(text(18, 56, 8), " 0.60700");
}

TEST_F(CommandCycle, UnusableEntriesEndInTheErrorIndicationWithNothingChanged) {
  struct Case {
    const char* entry;
    const char* why;
  };
  const Case cases[] = {
      {"", "an empty line"},
      {"-5", "a bare negative number"},
      {"5", "a number without a letter"},
      {"x1", "no command letter"},
      {"bx", "a letter in the number"},
      {"r2.5e+6", "a plus sign"},
      {"b1e40", "beyond single precision"},
  };
  // A copy of the start screen with the mark in row 20, which is index 19. The mark starts two
  // characters after the colon and replaces exactly five, so the row keeps its length.
  std::vector<std::string> expected = kStartScreen;
  expected[19].replace(expected[19].find(":") + 2, 5, "Error");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    reset();
    start();
    enter(c.entry);
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(terminal.beeps, 2);
    EXPECT_EQ(app.beta, 0.35f);
    EXPECT_EQ(app.diameter, 4.00001f);
    EXPECT_EQ(app.reynolds, 200000.0f);
    EXPECT_EQ(app.measured_cd, 0.59988f);
  }
}

TEST_F(CommandCycle, ColourAndHelpTouchNoValueAndRaiseNoError) {
  struct Case {
    const char* entry;
    const char* keys_for_help;
    std::int16_t cycle_state;
    const char* why;
  };
  const Case cases[] = {
      {"c", "", CYCLE_COLOR, "colour toggle"},
      {"C5", "", CYCLE_COLOR, "what follows C is ignored"},
      {"h", "x", CYCLE_HELP, "help, left on page 1"},
      {"help", "MMMx", CYCLE_HELP, "help, through every page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    reset();
    start();
    enter("b.55");
    enter("m.607");
    // A copy, since app is a global that the next entry may change. The typed M makes the
    // residuals nonzero, so resetting them to zero would be noticed.
    const AppState before = app;
    const std::vector<std::string> screen_before = rows();
    enter(c.entry, c.keys_for_help);
    EXPECT_EQ(app.cycle_state, c.cycle_state);
    EXPECT_EQ(terminal.beeps, 0);
    EXPECT_EQ(app.beta, before.beta);
    EXPECT_EQ(app.measured_cd, before.measured_cd);
    EXPECT_EQ(app.cd_api1990, before.cd_api1990);
    EXPECT_EQ(app.cd_api1985, before.cd_api1985);
    EXPECT_EQ(app.cd_asme1984, before.cd_asme1984);
    EXPECT_EQ(app.residual_api1990, before.residual_api1990);
    EXPECT_EQ(app.residual_api1985, before.residual_api1985);
    EXPECT_EQ(app.residual_asme1984, before.residual_asme1984);
    // The redraw shows the same values; only "Wait" is gone from the field.
    std::vector<std::string> expected = screen_before;
    expected[19] = kStartScreen[19];
    EXPECT_EQ(rows(), expected);
  }
}

TEST_F(CommandCycle, MeasuredCdWithoutFiniteResidualsIsRefused) {
  struct Case {
    const char* entry;
    bool accepted;
    const char* why;
  };
  const Case cases[] = {
      {"m0", false, "division by zero"},
      {"m-0", false, "a negative zero too"},
      {"m1e-40", false, "a residual beyond single precision"},
      {"m1e-37", false, "0.6 x 100 / 1e-37 overflows"},
      {"m2e-37", true, "0.6 x 100 / 2e-37 still fits"},
      {"m.5", true, "an ordinary M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    reset();
    start();
    // This M differs from the API 1990 Cd, so the checks can tell the old M put back from a fall
    // back to that Cd. The limit is the largest single, about 3.4e38: 60 / 1e-37 = 6e38 exceeds
    // it, 60 / 2e-37 = 3e38 does not.
    enter("m.607");
    const AppState before = app;
    enter(c.entry);
    if (c.accepted) {
      EXPECT_EQ(terminal.beeps, 0);
      EXPECT_NE(app.measured_cd, before.measured_cd);
    } else {
      EXPECT_EQ(terminal.beeps, 2);
      EXPECT_EQ(app.measured_cd, 0.607f);
      EXPECT_EQ(app.entered_measured_cd, before.entered_measured_cd);
      EXPECT_EQ(app.residual_api1990, before.residual_api1990);
      EXPECT_EQ(text(18, 56, 8), " 0.60700");
      EXPECT_EQ(text(7, 49, 6), "  1.17");
    }
    // Checked for accepted entries too: an M of 2e-37 gives residuals near -3e38, far too wide for
    // six columns, which must still not read as inf or nan.
    for (int r = 7; r <= 9; ++r) {
      EXPECT_EQ(row(r).find("inf"), std::string::npos) << row(r);
      EXPECT_EQ(row(r).find("nan"), std::string::npos) << row(r);
    }
  }
}

// One overflow is enough for false. With M = 1e-33 the 1985 residual is about 7.8e40, while the
// Cds of 0.6 give only about -6e34; at 1e-30 the largest is 7.8e37, which fits.
TEST(Residuals, FiniteOnlyForAMeasuredCdThatGivesThreeFiniteResiduals) {
  app = AppState{};
  app.cd_api1990 = 0.6f;
  app.cd_api1985 = -784004.0f;  // a 1985 Cd far from any physical value
  app.cd_asme1984 = 0.6f;
  EXPECT_TRUE(residuals_are_finite(0.6f));
  EXPECT_FALSE(residuals_are_finite(0.0f));
  EXPECT_FALSE(residuals_are_finite(-0.0f));
  EXPECT_FALSE(residuals_are_finite(1e-33f)) << "the 1985 residual alone overflows";
  EXPECT_TRUE(residuals_are_finite(1e-30f));
}

// The cycle's refusal of new inputs, on the statuses and Cds that
// compute_models leaves. The equations keep their Cds within about 1e36 of
// each other, so the last rule is a guard that no entry reaches today; it is
// tested here on the state directly.
TEST(NewInputs, RefusedWhenAnEquationRejectsThemOrTheNewMeasuredCdGivesNoResidual) {
  struct Case {
    // The status shared by the 1985 and 1984 equations comes first in each case. Both statuses
    // have the same type, so a swapped pair would still compile.
    std::int16_t status_api1985_asme1984;
    std::int16_t status_api1990;
    float cd_api1990, cd_api1985, cd_asme1984;
    bool refused;
    const char* why;
  };
  const Case cases[] = {
      {0, 0, 0.6f, 0.6f, 0.6f, false, "accepted, ordinary Cds"},
      {100, 100, 0.6f, 0.6f, 0.6f, false, "100 is still accepted"},
      {101, 0, 0.6f, 0.6f, 0.6f, true, "the 1985 and 1984 equations rejected them"},
      {0, 104, 0.6f, 0.6f, 0.6f, true, "the 1990 equation rejected them"},
      {0, 0, 0.0f, 0.6f, 0.6f, true, "an API 1990 Cd of 0 as M divides by zero"},
      {0, 0, 0.6f, 3e37f, 0.6f, true, "the 1985 residual against it overflows"},
      {0, 0, 0.6f, 0.6f, -3e37f, true, "the 1984 residual against it overflows"},
      {0, 0, 0.6f, 1e36f, 0.6f, false, "a residual of 1.7e38 still fits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // M stays at its default, since the check has to use the API 1990 Cd as the new M. Against M =
    // 0.6, a Cd of 1e36 gives -1e38 / 0.6, about -1.7e38, while 3e37 would give -5e39.
    app = AppState{};
    app.status_api1985_asme1984 = c.status_api1985_asme1984;
    app.status_api1990 = c.status_api1990;
    app.cd_api1990 = c.cd_api1990;
    app.cd_api1985 = c.cd_api1985;
    app.cd_asme1984 = c.cd_asme1984;
    EXPECT_EQ(new_inputs_refused(), c.refused);
  }
}

}  // namespace

}  // namespace korvin
