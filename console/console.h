#pragma once
// The console operations of the program over one process-wide Screen and the
// Terminal attached to it. All writing lands in the Screen; the Terminal is
// shown the Screen only when the program waits (a key, a pause) or ends.

#include <string>
#include <string_view>

#include "console/screen.h"
#include "console/terminal.h"

namespace korvin {

// Attaches the device and starts the console afresh: a new blank Screen in
// light grey on black, print area 1 to 24, cursor home.
void console_attach(Terminal& terminal);
// Forgets the device if it is the attached one.
void console_detach(const Terminal& terminal);

// The owner's hold on the device (main, a test fixture): attaches it, and
// detaches it when it goes away, so no console call reaches a device that is
// gone. The device itself never calls back into the console.
class ConsoleAttachment {
 public:
  explicit ConsoleAttachment(Terminal& terminal);
  ~ConsoleAttachment();
  ConsoleAttachment(const ConsoleAttachment&) = delete;
  ConsoleAttachment& operator=(const ConsoleAttachment&) = delete;

 private:
  Terminal& terminal_;
};

Screen& console_screen();
// The attached device; without one, a device that drops everything (no keys
// but Ctrl-Break, no sound, midnight on the clock) stands in.
Terminal& console_terminal();
bool console_attached();

void console_set_print_area(int top, int bottom);
void console_set_print_area();
void console_locate(int row, int col);
void console_set_color(int fg, int bg, int border);
void console_set_color_enabled(bool enabled);
void console_print(std::string_view text);
void console_print_line(std::string_view text);
void console_tab(int col);
void console_clear();
void console_beep();
// Seconds since midnight in hundredths, rounded to single precision.
float console_clock();
// One key's character, without echo; keys without a character give code 0.
std::string console_wait_key();

// For the line editor: presents the screen, shows the cursor in the given
// shape while waiting, and hides it again before returning the key.
Key console_read_key(CursorShape shape);
bool console_key_waiting();
// Sleeps a few milliseconds between clock readings of a timed wait.
void console_sleep_briefly();
// Sleeps about this long (at least 1 ms, at most 100 ms, so that a timed wait
// stays responsive); a terminating signal still ends the program at once.
void console_sleep(int milliseconds);
inline constexpr int kLongestSleepMs = 100;
// Shows the screen now.
void console_present();

// Whole screen, clear in the current colours, terminal restored, exit 0.
[[noreturn]] void end_program();
// As end_program, but the screen is left as it stands (Ctrl-C, Ctrl-Break).
[[noreturn]] void end_program_without_clear();

}  // namespace korvin
