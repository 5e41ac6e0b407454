#pragma once
// The signals of a taken-over terminal. SIGINT is noted, to be read as
// Ctrl-Break (or to end a sleep); SIGTERM and SIGHUP are noted while the program waits (the wait
// then restores the terminal and ends) and otherwise restore the terminal at
// once and end the process by the signal; a fatal signal or std::terminate
// puts the terminal modes back first. Every wait goes through wait_for_input,
// which a signal wakes at once.

#include <string>
#include <string_view>

namespace korvin {

// Saves the terminal modes of out_fd and installs the handlers. False, with
// the reason in `error`, when the wake-up channel cannot be made.
bool signals_start(int out_fd, std::string& error);
// Puts the previous handlers back.
void signals_stop();

// Whether an emergency restore has a terminal to restore.
void signals_set_active(bool active);
// The bytes an emergency restore writes before it puts the modes back (at
// most 512 are kept).
void signals_set_reset_bytes(std::string_view bytes);

// Blocks until input is readable on in_fd (when with_input), a signal comes,
// or timeout_ms passes (-1: no limit). Returns in_fd's poll events.
int wait_for_input(int in_fd, int timeout_ms, bool with_input);

// SIGINT since the last call.
bool take_interrupt();
bool interrupt_pending();
// SIGTERM or SIGHUP received at a wait: its number, else 0.
int terminate_pending();

}  // namespace korvin
