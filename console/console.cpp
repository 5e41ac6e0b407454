#include "console/console.h"

#include <algorithm>
#include <cstdlib>

namespace korvin {

namespace {

// Stands in while no device is attached: nothing is shown or heard, every key
// read is Ctrl-Break (nobody is there to type), and its clock moves only by
// its own sleeps, so a timed wait still ends.
class DetachedTerminal final : public Terminal {
 public:
  void present(const Screen&) override {}
  Key read_key() override { return Key{KeyCode::CtrlBreak}; }
  bool key_waiting() override { return false; }
  void beep() override {}
  // Counts in milliseconds, so sleeps under 10 ms still add up, and wraps after 24 hours. 61230 ms
  // slept is 6123 hundredths, read as 0:01:01.23.
  ClockReading clock() override {
    const long hundredths = slept_ms_ / 10 % (24L * 60 * 60 * 100);
    return ClockReading{
        static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
        static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
  }
  void set_cursor(CursorShape) override {}
  void sleep_ms(int milliseconds) override { slept_ms_ += milliseconds; }
  void restore() override {}

 private:
  long slept_ms_ = 0;
};

struct Console {
  Screen screen;
  Terminal* terminal = nullptr;
  DetachedTerminal detached;
};

Console& console() {
  static Console instance;
  return instance;
}

}  // namespace

void console_attach(Terminal& terminal) {
  // Assigned in place, so references from console_screen() stay valid.
  console().screen = Screen{};
  console().terminal = &terminal;
}

void console_detach(const Terminal& terminal) {
  // If another device was attached meanwhile, it stays attached. The Screen keeps its contents
  // either way.
  if (console().terminal == &terminal) console().terminal = nullptr;
}

ConsoleAttachment::ConsoleAttachment(Terminal& terminal) : terminal_(terminal) {
  console_attach(terminal_);
}

ConsoleAttachment::~ConsoleAttachment() { console_detach(terminal_); }

Screen& console_screen() { return console().screen; }

Terminal& console_terminal() {
  Console& c = console();
  return c.terminal != nullptr ? *c.terminal : c.detached;
}

bool console_attached() { return console().terminal != nullptr; }

void console_set_print_area(int top, int bottom) { console_screen().set_print_area(top, bottom); }
void console_set_print_area() { console_screen().set_print_area(); }
void console_locate(int row, int col) { console_screen().locate(row, col); }
void console_set_color(int fg, int bg, int border) { console_screen().set_color(fg, bg, border); }
void console_set_color_enabled(bool enabled) { console_screen().set_color_enabled(enabled); }
void console_print(std::string_view text) { console_screen().print(text); }
void console_print_line(std::string_view text) { console_screen().print_line(text); }
void console_tab(int col) { console_screen().tab(col); }
void console_clear() { console_screen().clear(); }
void console_beep() { console_terminal().beep(); }

float console_clock() {
  const ClockReading now = console_terminal().clock();
  // Whole hundredths are summed exactly before the division and the cast round. 23:59:59.99 gives
  // 8639999, then about 86399.992 as a float.
  const long double hundredths =
      ((static_cast<long double>(now.hours) * 60 + now.minutes) * 60 + now.seconds) * 100 +
      now.hundredths;
  return static_cast<float>(hundredths / 100);
}

void console_present() { console_terminal().present(console_screen()); }

Key console_read_key(CursorShape shape) {
  Terminal& terminal = console_terminal();
  // Keys already waiting (typed ahead, pasted) are taken without showing the
  // screen in between: it is shown once, when the program would block.
  if (terminal.key_waiting()) return terminal.read_key();
  // Set before present: CursesTerminal only records a visible shape here and shows it once the
  // screen is drawn.
  terminal.set_cursor(shape);
  terminal.present(console_screen());
  const Key key = terminal.read_key();
  terminal.set_cursor(CursorShape::Hidden);
  return key;
}

bool console_key_waiting() { return console_terminal().key_waiting(); }

std::string console_wait_key() {
  // The result has length one for every key: Left gives a string holding a null byte, not an empty
  // string.
  const Key key = console_read_key(CursorShape::Hidden);
  const char ch = key.code == KeyCode::Char ? static_cast<char>(key.ch) : '\0';
  return std::string(1, ch);
}

void console_sleep_briefly() { console_terminal().sleep_ms(2); }

void console_sleep(int milliseconds) {
  console_terminal().sleep_ms(std::clamp(milliseconds, 1, kLongestSleepMs));
}

void end_program_without_clear() {
  // Must precede restore, after which CursesTerminal ignores present. Restore is called explicitly
  // because std::exit does not destroy the callers' local objects, such as a ConsoleAttachment.
  console_present();
  console_terminal().restore();
  std::exit(0);
}

void end_program() {
  console_set_print_area();
  console_clear();
  end_program_without_clear();
}

}  // namespace korvin
