#include "app/error_indication.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/day_clock.h"
#include "screen/app_state.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fake_terminal.h"

namespace korvin {

namespace {

using ErrorIndication = AppFixture;

const std::string kMarkAt41 = "Error" + std::string(20, ' ');
const std::string kMarkAt47 = std::string(6, ' ') + "Error" + std::string(14, ' ');

TEST_F(ErrorIndication, MarksTheFieldForOneOneAndTwoSecondsBetweenTwoBeeps) {
  start();
  const long t0 = terminal.time();
  terminal.frames.clear();
  terminal.present_times.clear();
  terminal.present_beeps.clear();
  enter("x1", "b.55\r");  // typed during the indication, read by the next cycle

  ASSERT_EQ(terminal.frames.size(), 3u) << "one frame shown per pause";
  EXPECT_EQ(screen_text(terminal.frames[0], 20, 41, 25), kMarkAt41);
  EXPECT_EQ(screen_text(terminal.frames[1], 20, 41, 25), kMarkAt47);
  EXPECT_EQ(screen_text(terminal.frames[2], 20, 41, 25), kMarkAt41);
  EXPECT_EQ(terminal.present_times, (std::vector<long>{t0, t0 + 100, t0 + 200}));
  EXPECT_EQ(terminal.present_beeps, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(terminal.time(), t0 + 400) << "four seconds in all";
  EXPECT_EQ(terminal.beeps, 2);
  EXPECT_EQ(terminal.keys().size(), 5u) << "nothing reads the keyboard meanwhile";
  EXPECT_EQ(text(20, 41, 25), kMarkAt41) << "the last mark stays";
}

TEST_F(ErrorIndication, ColoursOfBothPresentations) {
  start();
  enter("x1");
  for (int c = 41; c <= 65; ++c) {
    EXPECT_EQ(cell(20, c).fg, 7) << c;
    EXPECT_EQ(cell(20, c).bg, 0) << c;
  }

  enter("c");
  terminal.frames.clear();
  enter("b5");
  ASSERT_EQ(terminal.frames.size(), 3u);
  for (const Screen& frame : terminal.frames) {
    for (int c = 41; c <= 65; ++c) {
      EXPECT_EQ(frame.cell(20, c).fg, 12) << c;
      EXPECT_EQ(frame.cell(20, c).bg, 1) << c;
    }
  }
  EXPECT_EQ(screen_text(terminal.frames[0], 12, 56, 7), " 5.0000");
  EXPECT_EQ(text(12, 56, 7), " 0.3500");
  for (int row : {12, 14, 16, 18}) {
    for (int c = 55; c <= 65; ++c) {
      EXPECT_EQ(cell(row, c).fg, 14) << row << ", " << c;
      EXPECT_EQ(cell(row, c).bg, 1) << row << ", " << c;
    }
  }
  EXPECT_EQ(cell(20, 41).fg, 12) << "the last mark stays light red";
  EXPECT_EQ(screen().fg(), 14) << "values are written in yellow afterwards";
}

TEST_F(ErrorIndication, PutsBackTheInputsOfTheCycleStartAndNothingElse) {
  start();
  app.saved_beta = 0.5f;
  app.saved_diameter = 2.0f;
  app.saved_reynolds = 10000.0f;
  app.saved_measured_cd = 0.61f;
  app.entered_measured_cd = 0.7f;
  app.command_code = -1;
  indicate_error();
  EXPECT_EQ(app.beta, 0.5f);
  EXPECT_EQ(app.diameter, 2.0f);
  EXPECT_EQ(app.reynolds, 10000.0f);
  EXPECT_EQ(app.measured_cd, 0.61f);
  EXPECT_EQ(app.cd_api1990, 0.59988f);
  EXPECT_EQ(app.residual_api1985, 0.06f);
  EXPECT_EQ(app.entered_measured_cd, 0.7f);
  EXPECT_EQ(text(12, 55, 11), "  0.5000   ");
  EXPECT_EQ(text(14, 55, 11), "  2.0000   ");
  EXPECT_EQ(text(16, 55, 11), "  1.00E+04 ");
  EXPECT_EQ(text(18, 55, 11), "  0.61000  ");
}

// A fake clock that moves only while the program sleeps; it gives up when a
// wait reads it far too often, so a pause that never ends fails instead of
// hanging.
class SleepClockTerminal : public FakeTerminal {
 public:
  ClockReading clock() override {
    if (clock_readings > 1000000) throw std::runtime_error("the pause never ended");
    return FakeTerminal::clock();
  }
};

TEST(PauseSeconds, EndsAtTheFirstReadingThatMeetsItsTargetAcrossMidnightToo) {
  struct Case {
    long start;  // hundredths since midnight
    float seconds;
    long end;
    const char* why;
  };
  const Case cases[] = {
      {3600000, 1.0f, 3600100, "one second"},
      {3600000, 2.0f, 3600200, "two seconds"},
      {0, 1.0f, 100, "from midnight"},
      {8639950, 1.0f, 50, "86400.5 wraps to 0.5: past midnight, then half a second"},
      {8639950, 2.0f, 150, "86401.5 wraps to 1.5"},
      {8639891, 1.0f, 0, "86399.906 wraps to just below 0: ends at midnight"},
      {8639900, 1.0f, 0, "86400 wraps to 0: ends at midnight"},
      {8639909, 1.0f, 10, "wraps to 0.09375, first reached by the reading 0.10"},
      {8639890, 1.0f, 8639990,
       "a target of exactly the single-precision 86399.9 does not wrap: ends before midnight"},
      {8639889, 1.0f, 8639989, "a target just below the threshold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SleepClockTerminal terminal;
    const ConsoleAttachment attachment(terminal);
    terminal.set_time(c.start);
    pause_seconds(c.seconds);
    EXPECT_EQ(terminal.time(), c.end);
    EXPECT_GT(terminal.slept_ms, 0);
    // Sleeps between readings: at most the target reading, the reading that
    // ends the wait for midnight and the reading that ends the pause go
    // without a sleep after them.
    EXPECT_LE(terminal.clock_readings, terminal.slept_ms / 2 + 3);
    EXPECT_EQ(terminal.presents, 1) << "the screen is shown before the wait";
  }
}

// The clock only moves forward, so the pause sleeps until the next moment its
// condition can change, 100 ms at a time at the most: no more than 20
// wake-ups a second however the pause lies against midnight.
TEST(PauseSeconds, SleepsUntilTheClockCanMeetItsConditionInStepsOfAtMost100Ms) {
  struct Case {
    long start;  // hundredths since midnight
    float seconds;
    const char* why;
  };
  const Case cases[] = {
      {3600000, 1.0f, "one second"},
      {3600037, 2.0f, "two seconds from an odd hundredth"},
      {8639950, 1.0f, "across midnight"},
      {8639999, 2.0f, "from the last hundredth of the day"},
      {8639891, 1.0f, "a target just below 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SleepClockTerminal terminal;
    const ConsoleAttachment attachment(terminal);
    terminal.set_time(c.start);
    pause_seconds(c.seconds);
    const double waited_s = static_cast<double>(terminal.slept_ms) / 1000;
    EXPECT_LE(terminal.longest_sleep_ms, 100);
    EXPECT_LE(terminal.sleeps, 20 * waited_s + 1) << terminal.slept_ms << " ms slept";
  }
}

// The real terminal's clock over a monotonic clock that moves as the program
// sleeps. The local time of day is read once, before the autumn change at
// 03:00 CEST; whatever the wall clock does then, the clock moves on.
class DayClockTerminal : public FakeTerminal {
 public:
  explicit DayClockTerminal(std::int64_t start_of_day) : day_(start_of_day, 0) {}
  ClockReading clock() override {
    if (++clock_readings > 1000000) throw std::runtime_error("the pause never ended");
    return day_.at(monotonic_ns_);
  }
  void sleep_ms(int milliseconds) override {
    FakeTerminal::sleep_ms(milliseconds);
    monotonic_ns_ += milliseconds * 1'000'000LL;
  }
  std::int64_t monotonic_ns_ = 0;

 private:
  DayClock day_;
};

TEST(PauseSeconds, TheIndicationLastsFourSecondsAcrossTheAutumnClockChange) {
  struct Case {
    int h, m, s;
    const char* why;
  };
  const Case cases[] = {
      {2, 59, 57, "03:00 CEST falls back to 02:00 CET during the pause"},
      {1, 59, 58, "02:00 CET springs forward to 03:00 CEST during the pause"},
      {23, 59, 58, "and across midnight"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    app = AppState{};
    DayClockTerminal terminal(((c.h * 60LL + c.m) * 60 + c.s) * 1'000'000'000LL);
    const ConsoleAttachment attachment(terminal);
    console_set_print_area(1, 25);
    indicate_error();
    EXPECT_GE(terminal.monotonic_ns_, 4'000'000'000LL);
    EXPECT_LE(terminal.monotonic_ns_, 4'020'000'000LL) << "no more than a reading late";
    EXPECT_EQ(terminal.beeps, 2);
  }
}

}  // namespace

}  // namespace korvin
