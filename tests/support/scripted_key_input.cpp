/*
 * Turns bytes into queued input events and runs the key decoder over them. bytes() splits its text
 * into UTF-8 characters, next() hands the events out in order, and decode_all() gives the queue
 * itself to decode_key with each first event, so that a sequence can draw its further events from
 * it.
 */
#include "tests/support/scripted_key_input.h"

namespace korvin {

namespace {

// The length of the UTF-8 sequence at `s` and its character, or 0.
std::size_t utf8_sequence(std::string_view s, char32_t& ch) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (byte(i) & 0x3F);
  }
  // Refuses overlong forms, such as E0 80 80 for 0, the surrogates and values above 10FFFF.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

void ScriptedKeyInput::bytes(std::string_view bytes) {
  while (!bytes.empty()) {
    char32_t ch = static_cast<unsigned char>(bytes.front());
    std::size_t length = ch >= 0x80 ? utf8_sequence(bytes, ch) : 1;
    if (length == 0) {
      // A failed attempt may have left a partial value in ch, so the byte is read again and stands
      // for itself.
      ch = static_cast<unsigned char>(bytes.front());
      length = 1;
    }
    events_.push_back({InputEvent::Kind::Char, static_cast<std::uint32_t>(ch)});
    bytes.remove_prefix(length);
  }
}

InputEvent ScriptedKeyInput::next() {
  if (events_.empty()) return {};
  const InputEvent e = events_.front();
  events_.pop_front();
  return e;
}

DecodedKeys decode_all(ScriptedKeyInput& input, const NamedKeys& named) {
  DecodedKeys out;
  while (!input.empty()) {
    const InputEvent first = input.next();
    // A gap met between two keys has no sequence to end and is skipped.
    if (first.kind == InputEvent::Kind::None) continue;
    const Decoded d = decode_key(first, input, named);
    if (d.resized) ++out.resizes;
    if (d.key) out.keys.push_back(*d.key);
  }
  return out;
}

}  // namespace korvin
