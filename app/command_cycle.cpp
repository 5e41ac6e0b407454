/*
 * Runs the program as an endless loop of cycles over the one shared app state. A cycle saves the
 * four inputs, reads and parses a line, and applies the command; the show function for a changed
 * input also sets app.cycle_state, which decides how far the cycle goes. A new beta, diameter or
 * Reynolds number runs the equations and then the residuals, a new measured Cd only the residuals.
 * A state left or put at CYCLE_ERROR ends in indicate_error, which restores the saved inputs.
 */
#include "app/command_cycle.h"

#include "app/error_indication.h"
#include "console/console.h"
#include "entry/parse_entry.h"
#include "entry/read_line.h"
#include "help/help_pages.h"
#include "models/api1985_asme1984.h"
#include "models/api1990.h"
#include "models/numeric.h"
#include "screen/app_state.h"
#include "screen/main_screen.h"

namespace korvin {

namespace {

bool rejected(std::int16_t status) { return status > 100; }

void blank_entry_field() {
  console_locate(kEntryRow, kEntryCol);
  console_print_line(kEntryFieldBlank);
}

void apply_measured_cd() {
  if (!residuals_are_finite(app.entered_value)) {
    // Refused like any entry that cannot be used; the error indication then
    // must not take the value into measured_cd either.
    app.command_code = CMD_INVALID;
    return;
  }
  app.entered_measured_cd = app.entered_value;
  show_measured_cd();
}

// Independent tests, one after the other, on the current values.
void apply_command() {
  if (is_command(app.command_code, CMD_BETA)) {
    app.beta = app.entered_value;
    show_beta();
  }
  if (is_command(app.command_code, CMD_DIAMETER)) {
    app.diameter = app.entered_value;
    show_diameter();
  }
  if (is_command(app.command_code, CMD_REYNOLDS)) {
    app.reynolds = app.entered_value;
    show_reynolds();
  }
  if (is_command(app.command_code, CMD_MEASURED)) apply_measured_cd();
  if (app.command_code == CMD_COLOR) {
    toggle_color();
    // Set after toggle_color, whose redraw ends in show_measured_cd and leaves CYCLE_SHOW; without
    // this line the cycle would go on to the residuals.
    app.cycle_state = CYCLE_COLOR;
  }
  if (app.command_code == CMD_HELP) {
    show_help_pages();
    app.cycle_state = CYCLE_HELP;
  }
}

}  // namespace

// Works on the Cds held in app at the moment: for an entered measured Cd those of the last run, in
// new_inputs_refused those just computed.
bool residuals_are_finite(float measured_cd) {
  float unused = 0;
  return compute_residual(measured_cd, app.cd_api1990, unused) &&
         compute_residual(measured_cd, app.cd_api1985, unused) &&
         compute_residual(measured_cd, app.cd_asme1984, unused);
}

bool new_inputs_refused() {
  return rejected(app.status_api1985_asme1984) || rejected(app.status_api1990) ||
         !residuals_are_finite(app.cd_api1990);
}

void run_program() {
  console_set_print_area(1, 25);
  app.color_mode = 0;
  init_state();
  for (;;) run_command_cycle();
}

void init_state() {
  // Must precede draw_main_screen: with a measured-Cd code, show_measured_cd would overwrite the
  // start value with entered_measured_cd.
  app.command_code = CMD_NONE;
  app.tap_code = 1;
  const AppState start;
  app.beta = start.beta;
  app.diameter = start.diameter;
  app.reynolds = start.reynolds;
  app.measured_cd = start.measured_cd;
  app.cd_api1990 = start.measured_cd;  // the start-up gives both the same value
  app.residual_api1990 = start.residual_api1990;
  app.cd_api1985 = start.cd_api1985;
  app.residual_api1985 = start.residual_api1985;
  app.cd_asme1984 = start.cd_asme1984;
  app.residual_asme1984 = start.residual_asme1984;
  draw_main_screen();
}

void run_command_cycle() {
  app.saved_beta = app.beta;
  app.saved_diameter = app.diameter;
  app.saved_reynolds = app.reynolds;
  app.saved_measured_cd = app.measured_cd;
  set_presentation_color(kEntryColor);
  blank_entry_field();
  // The cycle counts as failed until a show function or a command sets another state, so an entry
  // that matches no command ends in the error indication.
  app.cycle_state = CYCLE_ERROR;
  console_locate(kEntryRow, kEntryCol);
  app.entry_line = console_read_line(" ");
  show_wait();
  parse_entry(app.entry_line, app.entered_value, app.command_code);

  apply_command();

  if (app.cycle_state == CYCLE_COMPUTE) {
    compute_models();
    app.cycle_state = new_inputs_refused() ? CYCLE_ERROR : CYCLE_SHOW;
  }
  // show_measured_cd still looks at the command code: for CMD_MEASURED less the offset it puts
  // entered_measured_cd back over this assignment, so an entered value wins over the prediction.
  if (app.cycle_state == CYCLE_SHOW && app.command_code < 0) {
    app.measured_cd = app.cd_api1990;
    show_measured_cd();
  }
  if (app.cycle_state == CYCLE_SHOW) compute_residuals();
  if (app.cycle_state == CYCLE_ERROR) indicate_error();
}

void compute_models() {
  compute_api1985_asme1984(app.tap_code, app.reynolds, app.beta, app.diameter, app.cd_api1985,
                           app.cd_asme1984, app.status_api1985_asme1984);
  compute_api1990(app.tap_code, app.reynolds, app.beta, app.diameter, app.cd_api1990,
                  app.status_api1990);
  show_coefficients();
}

void compute_residuals() {
  // A measured Cd against which a residual cannot be formed never gets here:
  // the cycle refuses it first.
  compute_residual(app.measured_cd, app.cd_api1990, app.residual_api1990);
  compute_residual(app.measured_cd, app.cd_api1985, app.residual_api1985);
  compute_residual(app.measured_cd, app.cd_asme1984, app.residual_asme1984);
  show_residuals();
}

void show_wait() {
  set_presentation_color(kWaitColor);
  blank_entry_field();
  console_locate(kEntryRow, kEntryCol);
  console_print_line("Wait");
  // The show functions set no colour of their own, so values written later in the cycle take this
  // one.
  set_presentation_color(kValueColor);
}

}  // namespace korvin
