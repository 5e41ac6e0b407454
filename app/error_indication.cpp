#include "app/error_indication.h"

#include <cmath>
#include <string_view>

#include "console/console.h"
#include "screen/app_state.h"
#include "screen/main_screen.h"

namespace korvin {

namespace {

constexpr std::string_view kErrorMark = "Error";
// The mark stands at the start of the entry field, then this far into it.
constexpr int kShiftedMarkCol = kEntryCol + 6;

constexpr float kDaySeconds = 86400.0f;
// The last clock readings of a day lie above this; a target beyond it is
// moved past midnight.
constexpr float kWrapThreshold = 86399.9f;
constexpr float kMidnightTest = 1.0f;

void show_mark_at(int col) {
  console_locate(kEntryRow, kEntryCol);
  console_print_line(kEntryFieldBlank);
  console_locate(kEntryRow, col);
  console_print_line(kErrorMark);
}

// The clock only moves forward, so nothing can change before it reaches
// `until` (seconds since midnight): sleep that long, in bounded steps.
void sleep_toward(float now, long double until) {
  const long double ms = std::ceil((until - now) * 1000.0L);
  console_sleep(ms >= kLongestSleepMs ? kLongestSleepMs : static_cast<int>(ms));
}

}  // namespace

void pause_seconds(float seconds) {
  console_present();
  float target = static_cast<float>(static_cast<long double>(console_clock()) + seconds);
  if (target > kWrapThreshold) {
    target = static_cast<float>(static_cast<long double>(target) - kDaySeconds);
    // The readings above the midnight test end at midnight.
    for (float now; (now = console_clock()) > kMidnightTest;) sleep_toward(now, kDaySeconds);
  }
  for (float now; (now = console_clock()) < target;) sleep_toward(now, target);
}

void indicate_error() {
  console_beep();
  set_presentation_color(kErrorColor);
  show_mark_at(kEntryCol);
  pause_seconds(1.0f);
  show_mark_at(kShiftedMarkCol);
  pause_seconds(1.0f);
  show_mark_at(kEntryCol);
  pause_seconds(2.0f);

  app.beta = app.saved_beta;
  app.diameter = app.saved_diameter;
  app.reynolds = app.saved_reynolds;
  app.measured_cd = app.saved_measured_cd;
  set_presentation_color(kValueColor);
  show_beta();
  show_diameter();
  show_reynolds();
  show_measured_cd();
  console_beep();
}

}  // namespace korvin
