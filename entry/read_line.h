#pragma once
// The edited line input of the entry field.

#include <string>

// Writes the prompt at the cursor, lets the user type and edit, and returns
// the line once it passes the completion rule. Ctrl-C and Ctrl-Break end the
// program with "*Break*" and do not return.
std::string console_read_line(const std::string& prompt);
