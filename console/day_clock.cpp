/*
 * Computes the time of day by arithmetic on nanosecond counts. The two free functions read the
 * system clocks and return values in the units that the constructor and at() take. DayClock itself
 * reads no clock, so at() depends only on its arguments.
 */
#include "console/day_clock.h"

#include <time.h>

#include <algorithm>

namespace korvin {

DayClock::DayClock(std::int64_t start_of_day_ns, std::int64_t start_ns)
    : start_of_day_ns_(start_of_day_ns), start_ns_(start_ns) {}

ClockReading DayClock::at(std::int64_t now_ns) const {
  const std::int64_t elapsed = std::max<std::int64_t>(now_ns - start_ns_, 0);
  // Both terms are reduced first to keep the sum small. 23:59:59 plus 2 s passes 24 h and wraps to
  // 1 s.
  const std::int64_t of_day =
      (start_of_day_ns_ % kNanosecondsPerDay + elapsed % kNanosecondsPerDay + kNanosecondsPerDay) %
      kNanosecondsPerDay;
  const std::int64_t hundredths = of_day / 10'000'000;
  return ClockReading{static_cast<int>(hundredths / 360'000),
                      static_cast<int>(hundredths / 6'000 % 60),
                      static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

std::int64_t local_time_of_day_ns() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm_sec can be 60 in a leap second; uncapped, 23:59:60 would give a full day.
  const std::int64_t seconds = (static_cast<std::int64_t>(local.tm_hour) * 60 + local.tm_min) * 60 +
                               std::min(local.tm_sec, 59);
  return seconds * 1'000'000'000 + now.tv_nsec;
}

std::int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace korvin
