#pragma once
// The one seam between the program and the device: everything the program
// shows goes into a Screen, and a Terminal presents it, reads keys, beeps and
// tells the time. CursesTerminal is the real device; tests use FakeTerminal.

#include <cstdint>

#include "console/screen.h"

namespace korvin {

// Program-level key codes. Keys that carry a character, control characters
// included, arrive as KeyCode::Char: Enter is 13, Tab 9, Backspace 8, Esc 27,
// Ctrl-A 1 ... Ctrl-Z 26, Ctrl-2 0, Ctrl-\ 28, Ctrl-] 29, Ctrl-^ 30, Ctrl-_ 31.
enum class KeyCode : std::uint8_t {
  Char,  // ch: the code page 437 character
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Keypad5,  // the centre key of the keypad
  ShiftTab,
  Function,   // ch: 1 to 12
  Alt,        // ch: the character pressed together with Alt
  CtrlBreak,  // Ctrl-Break, or an interrupt signal from outside
  Other,      // any other key without a character
};

// Modifiers of the named keys (Ctrl-Left is {Left, 0, kModCtrl}).
inline constexpr std::uint8_t kModShift = 1;
inline constexpr std::uint8_t kModCtrl = 2;
inline constexpr std::uint8_t kModAlt = 4;

struct Key {
  KeyCode code = KeyCode::Other;
  std::uint8_t ch = 0;
  std::uint8_t mods = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr Key char_key(std::uint8_t ch) { return Key{KeyCode::Char, ch, 0}; }

enum class CursorShape : std::uint8_t { Hidden, Underline, Block };

// The time of day. The real terminal gives the local time of day from its
// start on, moved on by the monotonic clock (console/day_clock.h).
struct ClockReading {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the screen: its cells, colours and cursor position.
  virtual void present(const Screen& screen) = 0;
  // Blocks until a key is pressed.
  virtual Key read_key() = 0;
  // True when a key can be read at once.
  virtual bool key_waiting() = 0;
  virtual void beep() = 0;
  virtual ClockReading clock() = 0;
  virtual void set_cursor(CursorShape shape) = 0;
  // Yields the processor for about this long.
  virtual void sleep_ms(int milliseconds) = 0;
  // Gives the terminal back as it was found, leaving the last screen shown.
  virtual void restore() = 0;
};

}  // namespace korvin
