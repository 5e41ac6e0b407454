#pragma once
// The edited line input of the entry field.
//
// The prompt is written at the cursor, which must lie inside the print area;
// the line follows it character for character, wrapping after column 80 and
// scrolling the print area as it grows. Editing: overwrite or insert typing
// (Ins, Ctrl-R), Backspace, Del, the arrows, Ctrl-Left and Ctrl-Right by
// words, Home, End, Ctrl-End, Esc, Tab to the next multiple of 8; at most 255
// characters. Enter ends the line without a line end. The line is then
// trimmed of blanks or taken from between quotation marks; a comma outside
// them (or text after the closing mark) is answered by "Redo from start" and
// a fresh prompt below. Ctrl-T is ignored: no function-key reminder line.

#include <string>

namespace korvin {

// Writes the prompt at the cursor, lets the user type and edit, and returns
// the line once it passes the completion rule. Ctrl-C and Ctrl-Break end the
// program with "*Break*" and do not return.
std::string console_read_line(const std::string& prompt);

}  // namespace korvin
