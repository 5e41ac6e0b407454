#pragma once

namespace korvin {
// The answer to a command cycle that achieved nothing: two beeps, an "Error"
// mark that moves within the entry field for four seconds, and the four
// inputs put back from their saved copies and shown again.

// Takes at least four seconds of clock time; reads no keys meanwhile.
void indicate_error();

// Returns once console_clock() has advanced by `seconds`, across midnight
// too. Shows the screen first; between clock readings it sleeps until the
// clock can next meet its condition (at most 100 ms at a time), and it ends
// at the first reading that meets it.
void pause_seconds(float seconds);

}  // namespace korvin
