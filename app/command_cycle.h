#pragma once

namespace korvin {
// Start-up and the command cycle: read one entry, apply it, run the
// equations when B, D or R changed, let M follow the API 1990 prediction,
// compute the residuals, and signal a cycle that achieved nothing.

// The program: print area, start values, main screen, then cycles for ever.
// It ends inside the cycle (Q, Ctrl-C), through end_program.
[[noreturn]] void run_program();
// Start values and stored start results into `app`, then the main screen.
void init_state();
void run_command_cycle();

// Both equation routines on the current inputs; shows the three Cds.
void compute_models();
// (M - Cd) x 100 / M for each equation, against measured_cd; shows them.
void compute_residuals();
// Replaces the entry field by "Wait".
void show_wait();

// True when every residual against this measured Cd is a finite number; a
// measured Cd for which one is not (0, or small enough to overflow) is refused.
bool residuals_are_finite(float measured_cd);
// After compute_models: true when the new B, D or R cannot stand, because an
// equation rejected it or because the API 1990 Cd, taken as the new M, would
// leave a residual that is not finite.
bool new_inputs_refused();

}  // namespace korvin
