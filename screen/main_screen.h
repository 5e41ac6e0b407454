#pragma once
// The main screen: title, the framed table of Cds and residuals, the framed
// inputs with the entry prompt, and the key line, drawn from `app`. Colours
// are set only in colour presentation (app.color_mode 1); monochrome
// presentation writes in whatever colours the console holds.

#include "screen/layout.h"

namespace korvin {

// Every cell blank in the current colours; print area 1 to 25.
void clear_screen();
void draw_frames();
void draw_labels();
// Clear, frames, labels and every value field; computes nothing.
void draw_main_screen();

// Each writes its field: a blank strip, then the value through its mask.
void show_coefficients();
void show_residuals();
void show_beta();      // cycle_state := CYCLE_COMPUTE
void show_diameter();  // cycle_state := CYCLE_COMPUTE
void show_reynolds();  // cycle_state := CYCLE_COMPUTE
// For an M command (code -4 or -14) first takes entered_measured_cd into
// measured_cd. cycle_state := CYCLE_SHOW.
void show_measured_cd();

// The C command: flips between monochrome and colour presentation, redraws.
void toggle_color();

// Writes one value field from `app`: its blank strip, then the value.
void show_field(const ValueField& field);

}  // namespace korvin
