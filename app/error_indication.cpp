#include "app/error_indication.h"

#include <string_view>

#include "app/app_state.h"
#include "app/main_screen.h"
#include "console/console.h"

namespace {

constexpr std::string_view kErrorMark = "Error";
constexpr int kEntryRow = 20;

constexpr float kDaySeconds = 86400.0f;
// The last clock readings of a day lie above this; a target beyond it is
// moved past midnight.
constexpr float kWrapThreshold = 86399.9f;
constexpr float kMidnightTest = 1.0f;

void show_mark_at(int col) {
  console_locate(kEntryRow, 41);
  console_print_line(kEntryFieldBlank);
  console_locate(kEntryRow, col);
  console_print_line(kErrorMark);
}

}  // namespace

void pause_seconds(float seconds) {
  console_present();
  float target = static_cast<float>(static_cast<long double>(console_clock()) + seconds);
  if (target > kWrapThreshold) {
    target = static_cast<float>(static_cast<long double>(target) - kDaySeconds);
    while (console_clock() > kMidnightTest) console_sleep_briefly();
  }
  while (console_clock() < target) console_sleep_briefly();
}

void indicate_error() {
  console_beep();
  if (app.color_mode == 1) console_set_color(12, 1, 8);
  show_mark_at(41);
  pause_seconds(1.0f);
  show_mark_at(47);
  pause_seconds(1.0f);
  show_mark_at(41);
  pause_seconds(2.0f);

  app.beta = app.saved_beta;
  app.diameter = app.saved_diameter;
  app.reynolds = app.saved_reynolds;
  app.measured_cd = app.saved_measured_cd;
  if (app.color_mode == 1) console_set_color(14, 1, 8);
  show_beta();
  show_diameter();
  show_reynolds();
  show_measured_cd();
  console_beep();
}
