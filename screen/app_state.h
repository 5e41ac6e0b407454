#pragma once
// The one record of program state, shared by the command cycle, the main
// screen, the error indication and the help pages, and the states that one
// command cycle passes through.

#include <cstdint>
#include <string>

namespace korvin {

inline constexpr std::int16_t CYCLE_ERROR = 0;    // nothing valid has happened yet
inline constexpr std::int16_t CYCLE_COMPUTE = 1;  // B, D or R shown: the equations must run
inline constexpr std::int16_t CYCLE_SHOW = 2;     // M shown: the residuals must be computed
inline constexpr std::int16_t CYCLE_COLOR = 3;    // the colour toggle was done
inline constexpr std::int16_t CYCLE_HELP = 4;     // the help pages were shown

// The member initialisers are the start values: the inputs of the first
// screen and the equations' results for them, as far as the screen shows
// them (the equations do not run at start-up).
struct AppState {
  std::int16_t color_mode = 0;  // 0 monochrome, 1 colour
  float beta = 0.35f;
  float saved_beta = 0.0f;
  float diameter = 4.00001f;  // inches; not 4, so the start screen is not exact
  float saved_diameter = 0.0f;
  float reynolds = 200000.0f;
  float saved_reynolds = 0.0f;
  float measured_cd = 0.59988f;
  float saved_measured_cd = 0.0f;
  std::int16_t cycle_state = CYCLE_ERROR;
  std::string entry_line;
  float entered_value = 0.0f;
  std::int16_t command_code = 0;  // CMD_NONE
  float entered_measured_cd = 0.0f;
  std::int16_t status_api1985_asme1984 = 0;
  std::int16_t status_api1990 = 0;
  float cd_api1990 = 0.59988f;
  std::int16_t tap_code = 1;  // flange taps
  float cd_api1985 = 0.59949f;
  float cd_asme1984 = 0.59998f;
  float residual_api1990 = 0.00001f;
  float residual_api1985 = 0.06f;
  float residual_asme1984 = -0.02f;
};

// The program's state; it lives for the whole run.
extern AppState app;

}  // namespace korvin
