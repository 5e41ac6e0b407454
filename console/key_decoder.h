#pragma once
// Key decoding, apart from any terminal library: the events that the terminal
// library reports (characters, the codes of the named keys it recognised,
// resizes) become program-level Keys. Esc alone is the key Esc; Esc before a
// character or a named key is Alt with it; a control sequence that no named
// key matches (ECMA-48: "Esc [", parameters and intermediates, one final
// byte; or "Esc O" and one byte) is swallowed whole as one KeyCode::Other, so
// none of it is typed. DEL arrives as Backspace (8).
//   "a"            -> {Char 'a'}        "\x1b"    -> {Char 27}
//   "\x1b" "x"     -> {Alt 'x'}         "\x1b[9~" -> {Other}
//   "\x1b" named(Left) -> Left with kModAlt

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "console/terminal.h"

namespace korvin {

struct InputEvent {
  enum class Kind : std::uint8_t {
    None,    // nothing to read at once
    Char,    // value: a Unicode character
    Named,   // value: the terminal library's code of a named key
    Resize,  // the terminal changed its size
  };
  Kind kind = Kind::None;
  std::uint32_t value = 0;
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// Where the decoder reads the rest of a sequence from.
class KeyInput {
 public:
  virtual ~KeyInput() = default;
  // The next event if one can be read at once, else Kind::None.
  virtual InputEvent next() = 0;
  // Gives an event back, to be read first by the next call to next().
  virtual void unread(InputEvent event) = 0;
};

// The named keys by the terminal library's codes.
using NamedKeys = std::unordered_map<std::uint32_t, Key>;

struct Decoded {
  std::optional<Key> key;  // none: the event gave no key (a resize, a stray character)
  bool resized = false;    // a resize was read on the way; redraw for the new size
};

// The key that begins with `first`, reading what else it needs from `input`.
Decoded decode_key(InputEvent first, KeyInput& input, const NamedKeys& named);

// The key of one character without Esc before it: ASCII and control codes
// as they are, DEL as Backspace, above 127 the code page 437 character with
// that glyph; none for a character that code page 437 lacks.
std::optional<Key> character_key(char32_t ch);

}  // namespace korvin
