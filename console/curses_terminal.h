#pragma once
// The real terminal, on ncursesw: raw keys decoded by ncurses and terminfo,
// the screen presented through ncurses' own diffing, the terminal restored on
// every way out.

#include <memory>
#include <string>

#include "console/terminal.h"

class CursesTerminal final : public Terminal {
 public:
  // Takes over the terminal. Returns nullptr, with the message for standard
  // error in `error`, when standard input or output is not a terminal or the
  // terminal is smaller than 80 x 25; the terminal is then left untouched.
  static std::unique_ptr<CursesTerminal> open(std::string& error);
  ~CursesTerminal() override;

  void present(const Screen& screen) override;
  Key read_key() override;
  bool key_waiting() override;
  void beep() override;
  ClockReading clock() override;
  void set_cursor(CursorShape shape) override;
  void sleep_ms(int milliseconds) override;
  void restore() override;

 private:
  CursesTerminal();
};
