#pragma once
// The terminal's own compiled terminfo description, and the same description
// without the alternate screen: handed to ncurses through TERMINFO as
// "hex:<bytes>", it keeps ncurses from switching screens, so what the program
// leaves on the terminal stays there.

#include <cstddef>
#include <optional>
#include <string>

namespace korvin {

// The most bytes a compiled description may hold: ncurses caps one at 32 KiB,
// so a larger file (or a device that never ends) is no description.
inline constexpr std::size_t kMaxTerminfoBytes = 32768;

enum class TerminfoRead { kRead, kAbsent, kTooLarge };

// The compiled description of `term` into `compiled`, from the first file of
// that name where ncurses looks: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS, then
// the system directories. kTooLarge, with `compiled` left empty, when that
// file holds more than kMaxTerminfoBytes; never more than that is read.
TerminfoRead read_compiled_terminfo(const std::string& term, std::string& compiled);

// The description with enter_ca_mode (smcup) and exit_ca_mode (rmcup)
// marked absent; nullopt when the bytes are not a compiled description.
std::optional<std::string> without_alternate_screen(std::string compiled);

// "hex:" followed by the bytes in upper-case hexadecimal.
std::string terminfo_hex(const std::string& compiled);

}  // namespace korvin
