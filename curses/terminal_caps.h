#pragma once
// The terminal's capabilities as bytes: looked up in its terminfo
// description, expanded with their padding, written to the terminal.

#include <optional>
#include <string>
#include <string_view>

namespace korvin {

// Whether tigetstr found the capability (it gives nullptr or (char*)-1 when not).
bool valid_cap(const char* cap);

// The bytes that tputs makes of a capability string; empty for an absent one.
std::string expand(const char* cap);

// Writes every byte, going on after a signal; stops at an error.
void write_all(int fd, std::string_view bytes);

// The message for standard error about a terminal type without a usable
// description.
std::string unknown_terminal_message(const char* term);

// What makes the screen impossible with this terminal type (unknown, or no
// cursor addressing), as the message for standard error; nullopt when usable.
std::optional<std::string> check_terminal_type(const char* term, int fd);

}  // namespace korvin
