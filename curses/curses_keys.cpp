/*
 * Turns what ncurses reports for the keyboard into the table and the events that the key decoder
 * works on. The table is built once, after the screen has started, by asking terminfo which codes
 * this terminal's modified keys were given. Events are then read one at a time from the input pad
 * without waiting, and an event given back by the decoder comes out again before anything new is
 * read.
 */
#include "curses/curses_keys.h"

#include <string>

// Last: term.h defines a macro for every capability name.
#include <curses.h>
#include <term.h>

namespace korvin {

namespace {

// xterm's modifier parameter n (2 to 8) of a key sequence, as Key modifiers.
std::uint8_t xterm_modifiers(int n) {
  // The parameter is one more than a bit mask: 5 gives 4, Ctrl alone, and 8 gives 7, all three
  // modifiers.
  const int bits = n - 1;
  std::uint8_t mods = 0;
  if (bits & 1) mods |= kModShift;
  if (bits & 2) mods |= kModAlt;
  if (bits & 4) mods |= kModCtrl;
  return mods;
}

bool valid_cap(const char* cap) { return cap != nullptr && cap != reinterpret_cast<char*>(-1); }

}  // namespace

NamedKeys curses_named_keys() {
  NamedKeys keys;
  struct Plain {
    int code;
    Key key;
  };
  const Plain plain[] = {
      {KEY_LEFT, {KeyCode::Left}},
      {KEY_RIGHT, {KeyCode::Right}},
      {KEY_UP, {KeyCode::Up}},
      {KEY_DOWN, {KeyCode::Down}},
      {KEY_HOME, {KeyCode::Home}},
      {KEY_END, {KeyCode::End}},
      {KEY_PPAGE, {KeyCode::PageUp}},
      {KEY_NPAGE, {KeyCode::PageDown}},
      {KEY_IC, {KeyCode::Insert}},
      {KEY_DC, {KeyCode::Delete}},
      {KEY_SLEFT, {KeyCode::Left, 0, kModShift}},
      {KEY_SRIGHT, {KeyCode::Right, 0, kModShift}},
      {KEY_SR, {KeyCode::Up, 0, kModShift}},
      {KEY_SF, {KeyCode::Down, 0, kModShift}},
      {KEY_SHOME, {KeyCode::Home, 0, kModShift}},
      {KEY_SEND, {KeyCode::End, 0, kModShift}},
      {KEY_SPREVIOUS, {KeyCode::PageUp, 0, kModShift}},
      {KEY_SNEXT, {KeyCode::PageDown, 0, kModShift}},
      {KEY_SIC, {KeyCode::Insert, 0, kModShift}},
      {KEY_SDC, {KeyCode::Delete, 0, kModShift}},
      {KEY_BTAB, {KeyCode::ShiftTab}},
      {KEY_B2, {KeyCode::Keypad5}},
      {KEY_BEG, {KeyCode::Keypad5}},
      {KEY_A1, {KeyCode::Home}},
      {KEY_A3, {KeyCode::PageUp}},
      {KEY_C1, {KeyCode::End}},
      {KEY_C3, {KeyCode::PageDown}},
      {KEY_ENTER, char_key(13)},
      {KEY_BACKSPACE, char_key(8)},
  };
  for (const Plain& p : plain) keys.emplace(static_cast<std::uint32_t>(p.code), p.key);

  // Modified cursor and editing keys have terminfo's extended names: kLFT5
  // is Ctrl-Left, kHOM3 Alt-Home, kUP Shift-Up (xterm's modifier numbers).
  struct Modifiable {
    const char* name;
    KeyCode code;
  };
  const Modifiable modifiable[] = {
      {"kLFT", KeyCode::Left},   {"kRIT", KeyCode::Right},    {"kUP", KeyCode::Up},
      {"kDN", KeyCode::Down},    {"kHOM", KeyCode::Home},     {"kEND", KeyCode::End},
      {"kPRV", KeyCode::PageUp}, {"kNXT", KeyCode::PageDown}, {"kIC", KeyCode::Insert},
      {"kDC", KeyCode::Delete},
  };
  for (const Modifiable& m : modifiable) {
    for (int n = 2; n <= 8; ++n) {
      // Shift, number 2, has no suffix in these names: kLFT, then kLFT3 to kLFT8.
      const std::string name = n == 2 ? m.name : m.name + std::to_string(n);
      // Finds these names only because the terminal start calls use_extended_names(TRUE) before
      // newterm.
      const char* sequence = tigetstr(name.c_str());
      if (!valid_cap(sequence)) continue;
      // ncurses numbers these keys at run time, so there is no KEY_ constant; zero or less means
      // no single code belongs to the sequence.
      const int code = key_defined(sequence);
      if (code > 0) {
        keys.emplace(static_cast<std::uint32_t>(code), Key{m.code, 0, xterm_modifiers(n)});
      }
    }
  }

  // F13 and up are the modified F1 to F12, twelve at a time.
  const std::uint8_t groups[] = {0,       kModShift,          kModCtrl, kModCtrl | kModShift,
                                 kModAlt, kModAlt | kModShift};
  // ncurses reserves codes only up to KEY_F(63), which becomes Alt-Shift-F3: 62 % 12 + 1 is 3 and
  // 62 / 12 is group 5.
  for (int n = 1; n <= 12 * 6 && n <= 63; ++n) {
    keys.emplace(
        static_cast<std::uint32_t>(KEY_F(n)),
        Key{KeyCode::Function, static_cast<std::uint8_t>((n - 1) % 12 + 1), groups[(n - 1) / 12]});
  }
  return keys;
}

InputEvent CursesInput::next() {
  if (given_back) {
    const InputEvent e = *given_back;
    given_back.reset();
    return e;
  }
  if (window == nullptr) return {};
  wint_t ch = 0;
  // Zero makes the read return at once; waiting is left to the caller's poll.
  wtimeout(window, 0);
  const int rc = wget_wch(window, &ch);
  if (rc == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) return {InputEvent::Kind::Resize, 0};
    return {InputEvent::Kind::Named, static_cast<std::uint32_t>(ch)};
  }
  if (rc != OK) return {};
  // The kind must stay with the number: 260 is KEY_LEFT as a key code but the letter U+0104 as a
  // character.
  return {InputEvent::Kind::Char, static_cast<std::uint32_t>(ch)};
}

}  // namespace korvin
