#pragma once
// The named keys of the terminal as ncurses reports them: its own key codes,
// the modified cursor and editing keys of terminfo's extended names, and the
// modified function keys. Needs a started ncurses screen.

#include "console/key_decoder.h"

NamedKeys curses_named_keys();
