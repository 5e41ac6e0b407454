#pragma once
// The time of day for timed waits, moving only forward at the rate of real
// time: the local time of day read once at the start, plus the time elapsed
// on the monotonic clock since then, wrapped at midnight. A change of the
// system clock or of daylight saving time during a run moves it not at all.
//   DayClock c(hms(2, 59, 57), t0);   c.at(t0 + 5 s) -> 03:00:02.00
//   DayClock c(hms(23, 59, 59), t0);  c.at(t0 + 2 s) -> 00:00:01.00

#include <cstdint>

#include "console/terminal.h"

namespace korvin {

inline constexpr std::int64_t kNanosecondsPerDay = 24LL * 60 * 60 * 1'000'000'000;

class DayClock {
 public:
  // start_of_day_ns: nanoseconds since local midnight at the monotonic
  // instant start_ns.
  DayClock(std::int64_t start_of_day_ns, std::int64_t start_ns);
  // The time of day at the monotonic instant now_ns (not before start_ns).
  ClockReading at(std::int64_t now_ns) const;

 private:
  std::int64_t start_of_day_ns_;
  std::int64_t start_ns_;
};

// The system's local time of day, in nanoseconds since midnight (a leap
// second shows as the second before it).
std::int64_t local_time_of_day_ns();
// CLOCK_MONOTONIC in nanoseconds.
std::int64_t monotonic_ns();

}  // namespace korvin
