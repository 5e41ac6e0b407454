#include "console/key_decoder.h"

#include "console/cp437.h"

namespace korvin {

namespace {

constexpr char32_t kEsc = 27;

Key named_key(std::uint32_t code, const NamedKeys& named) {
  const auto found = named.find(code);
  return found != named.end() ? found->second : Key{KeyCode::Other};
}

bool is_char(const InputEvent& e, char32_t ch) {
  return e.kind == InputEvent::Kind::Char && e.value == ch;
}

// Passes over the rest of a control sequence after its introducer ('[' or
// 'O'). False when nothing follows the introducer.
bool swallow_sequence(char32_t introducer, KeyInput& input) {
  InputEvent e = input.next();
  if (e.kind != InputEvent::Kind::Char) {
    if (e.kind != InputEvent::Kind::None) input.unread(e);
    return false;
  }
  if (introducer == 'O') return true;
  // Parameter and intermediate bytes, then the final byte.
  while (e.value >= 0x20 && e.value <= 0x3F) {
    e = input.next();
    if (e.kind != InputEvent::Kind::Char) {
      if (e.kind != InputEvent::Kind::None) input.unread(e);
      return true;
    }
  }
  return true;
}

// Esc alone, or Esc as the prefix that terminals send for Alt with a key.
Decoded escape(KeyInput& input, const NamedKeys& named) {
  const InputEvent next = input.next();
  switch (next.kind) {
    case InputEvent::Kind::None:
      return {char_key(27), false};
    case InputEvent::Kind::Resize:
      return {char_key(27), true};
    case InputEvent::Kind::Named: {
      Key key = named_key(next.value, named);
      if (key.code == KeyCode::Char) return {Key{KeyCode::Alt, key.ch, 0}, false};
      key.mods |= kModAlt;
      return {key, false};
    }
    case InputEvent::Kind::Char:
      break;
  }
  if (next.value == kEsc) {
    input.unread(next);
    return {char_key(27), false};
  }
  if ((next.value == '[' || next.value == 'O') && swallow_sequence(next.value, input)) {
    return {Key{KeyCode::Other}, false};
  }
  const std::optional<Key> with = character_key(next.value);
  if (!with) return {Key{KeyCode::Other}, false};
  return {Key{KeyCode::Alt, with->ch, 0}, false};
}

}  // namespace

std::optional<Key> character_key(char32_t ch) {
  if (ch == 127) return char_key(8);  // DEL from a Backspace key
  if (ch < 127) return char_key(static_cast<std::uint8_t>(ch));
  // Only glyphs above 127: a glyph of the control range would act as a key.
  const auto code = unicode_to_cp437(ch);
  if (code && *code >= 128) return char_key(*code);
  return std::nullopt;
}

Decoded decode_key(InputEvent first, KeyInput& input, const NamedKeys& named) {
  switch (first.kind) {
    case InputEvent::Kind::None:
      return {};
    case InputEvent::Kind::Resize:
      return {std::nullopt, true};
    case InputEvent::Kind::Named:
      return {named_key(first.value, named), false};
    case InputEvent::Kind::Char:
      break;
  }
  if (is_char(first, kEsc)) return escape(input, named);
  return {character_key(first.value), false};
}

}  // namespace korvin
