#pragma once
// The real terminal, on ncursesw: raw keys read through ncurses and terminfo
// and decoded by console/key_decoder.h, the screen presented through ncurses'
// own diffing, the terminal restored on every way out. The clock is a
// DayClock (console/day_clock.h): it only moves forward.
//
// Screen: 16 PC colours (bold for the bright ones on an 8-colour terminal),
// the terminal's default colours while the colour switch is off, code page
// 437 as Unicode in a UTF-8 locale and as line-drawing fallbacks otherwise,
// drawn at the top left; the terminal's alternate screen is not used, so the
// last screen stays when the program ends. Below 80 x 25 during a run a
// one-line notice stands in for the screen until the terminal is large again,
// during a sleep too; meanwhile every key but Ctrl-C and Ctrl-Break is
// dropped, with one bell for each batch (a sleep drops them as it ends).
//
// Signals: SIGINT arrives as KeyCode::CtrlBreak from the next read_key, and
// during a sleep ends the process as SIGTERM does; SIGTERM and SIGHUP restore
// the terminal and end the process by the signal; a fatal signal or
// std::terminate puts the terminal modes back first. A terminfo description
// file larger than any compiled one (curses/terminfo_entry.h) makes the
// terminal type unknown.

#include <memory>
#include <string>

#include "console/terminal.h"

namespace korvin {

class CursesTerminal final : public Terminal {
 public:
  // Takes over the terminal. Returns nullptr, with the message for standard
  // error in `error`, when standard input or output is not a terminal or the
  // terminal is smaller than 80 x 25; the terminal is then left untouched.
  static std::unique_ptr<CursesTerminal> open(std::string& error);
  // As open(), on these descriptors instead of standard input and output
  // (tests and benchmarks run it on a pseudo-terminal of their own).
  static std::unique_ptr<CursesTerminal> open(int input_fd, int output_fd, std::string& error);
  ~CursesTerminal() override;

  void present(const Screen& screen) override;
  Key read_key() override;
  bool key_waiting() override;
  void beep() override;
  ClockReading clock() override;
  void set_cursor(CursorShape shape) override;
  void sleep_ms(int milliseconds) override;
  void restore() override;

  // Sends the whole last presented screen again, as after a resize.
  void repaint();

 private:
  struct State;
  CursesTerminal();
  std::unique_ptr<State> state_;
};

}  // namespace korvin
