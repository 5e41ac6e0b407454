#pragma once

namespace korvin {
// The four help pages of the H command: using the program, the pipe Reynolds
// number, the user's agreement, the references. Each of the first three goes
// on to the next on exactly "M" or "m" and ends the help on any other key; the
// last ends it on any key. The key read is kept in app.entry_line.

// Shows page 1 and its chain, then redraws the main screen however the help
// ended. Changes no value.
void show_help_pages();
void show_reynolds_help();
void show_agreement_help();
void show_references_help();

}  // namespace korvin
