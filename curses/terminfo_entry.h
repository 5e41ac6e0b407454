#pragma once
// The terminal's own compiled terminfo description, and the same description
// without the alternate screen: handed to ncurses through TERMINFO as
// "hex:<bytes>", it keeps ncurses from switching screens, so what the program
// leaves on the terminal stays there.

#include <optional>
#include <string>

namespace korvin {

// The bytes of the compiled description of `term`, looked up where ncurses
// looks: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS, then the system directories.
std::optional<std::string> read_compiled_terminfo(const std::string& term);

// The description with enter_ca_mode (smcup) and exit_ca_mode (rmcup)
// marked absent; nullopt when the bytes are not a compiled description.
std::optional<std::string> without_alternate_screen(std::string compiled);

// "hex:" followed by the bytes in upper-case hexadecimal.
std::string terminfo_hex(const std::string& compiled);

}  // namespace korvin
