#pragma once
// The keys of the terminal as ncurses reports them: the named keys (its own
// key codes, the modified cursor and editing keys of terminfo's extended
// names, the modified function keys) and the input events of a window, for
// the key decoder. Needs a started ncurses screen.

#include <optional>

#include "console/key_decoder.h"

// After the project's headers: curses.h defines macros over common names.
#include <curses.h>

namespace korvin {

NamedKeys curses_named_keys();

// Events from the keys' pad, never waiting; an event given back is read first.
struct CursesInput final : KeyInput {
  WINDOW* window = nullptr;
  std::optional<InputEvent> given_back;

  InputEvent next() override;
  void unread(InputEvent event) override { given_back = event; }
};

}  // namespace korvin
