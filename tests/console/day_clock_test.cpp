// The time of day of timed waits: the local time at the start, moved on by
// the monotonic clock only, wrapped at midnight.

#include "console/day_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace korvin {

namespace {

// Checks DayClock as plain arithmetic on nanoseconds passed in as arguments, so the table needs no
// real waiting. A reading is the start time of day plus the monotonic time elapsed since the
// start, wrapped at one day and cut to hundredths. Only the last test reads the system clocks.
constexpr std::int64_t kSecond = 1'000'000'000;
// One hundredth is 10,000,000 ns; the LL factors keep the products in 64 bits.
constexpr std::int64_t hms(int h, int m, int s, int hundredths = 0) {
  return ((h * 60LL + m) * 60 + s) * kSecond + hundredths * 10'000'000LL;
}

TEST(DayClock, StartTimeMovedOnByTheMonotonicClockWrappedAtMidnight) {
  struct Case {
    std::int64_t start_of_day;
    std::int64_t start;  // monotonic
    std::int64_t now;    // monotonic
    ClockReading reading;
    const char* why;
  };
  const std::int64_t t0 = 123456 * kSecond + 789;
  // Across midnight: 86399.50 s plus 1 s is 86400.50 s, and taking off one day leaves 0:00:00.50.
  // A monotonic time before the start counts as no time elapsed.
  const Case cases[] = {
      {hms(10, 0, 0), t0, t0, {10, 0, 0, 0}, "at the start, the local time"},
      {hms(2, 59, 57), t0, t0 + 5 * kSecond, {3, 0, 2, 0}, "through the autumn clock change"},
      {hms(10, 0, 0, 12), t0, t0 + 9'999'999, {10, 0, 0, 12}, "hundredths are cut, not rounded"},
      {hms(10, 0, 0, 12), t0, t0 + 10'000'000, {10, 0, 0, 13}, "the next hundredth"},
      {hms(23, 59, 59, 50), t0, t0 + kSecond, {0, 0, 0, 50}, "across midnight"},
      {hms(23, 59, 59, 99), t0, t0 + 10'000'000, {0, 0, 0, 0}, "midnight itself"},
      {hms(12, 0, 0),
       t0,
       t0 + 3 * 24 * 3600 * kSecond + kSecond,
       {12, 0, 1, 0},
       "days later, the same time of day"},
      {hms(12, 0, 0), t0, t0 - kSecond, {12, 0, 0, 0}, "never before the start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const ClockReading r = DayClock(c.start_of_day, c.start).at(c.now);
    EXPECT_EQ(r.hours, c.reading.hours);
    EXPECT_EQ(r.minutes, c.reading.minutes);
    EXPECT_EQ(r.seconds, c.reading.seconds);
    EXPECT_EQ(r.hundredths, c.reading.hundredths);
  }
}

TEST(DayClock, SystemSourcesAreInRange) {
  const std::int64_t of_day = local_time_of_day_ns();
  EXPECT_GE(of_day, 0);
  EXPECT_LT(of_day, kNanosecondsPerDay);
  const std::int64_t a = monotonic_ns();
  const std::int64_t b = monotonic_ns();
  // Two readings in a row may be equal, so the order is not strict.
  EXPECT_LE(a, b);
}

}  // namespace

}  // namespace korvin
