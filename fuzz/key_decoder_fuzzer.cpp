// Arbitrary terminal input through the key decoder. The bytes are what the
// terminal sends; three bytes stand for what the terminal library adds:
// 0xFF k is the named key of code k % 4 (the fourth one unknown), 0xFE a
// resize, 0xFD a moment where nothing more has arrived. Every decoding step
// must take at least one event and give a well-formed key or none; each
// resize must be reported exactly once; and input without Esc must give
// exactly the key of each event, one for one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "fuzz/check.h"
#include "tests/support/scripted_key_input.h"

namespace korvin {

namespace {

constexpr std::uint8_t kNamedMark = 0xFF;
constexpr std::uint8_t kResizeMark = 0xFE;
constexpr std::uint8_t kGapMark = 0xFD;
constexpr std::uint32_t kFirstCode = 0x101;

const NamedKeys kNamed = {
    {kFirstCode, Key{KeyCode::Left, 0, kModCtrl}},
    {kFirstCode + 1, char_key(13)},
    {kFirstCode + 2, Key{KeyCode::Function, 12, kModShift}},
};

bool well_formed(const Key& key) {
  if (key.code > KeyCode::Other) return false;
  if ((key.mods & ~(kModShift | kModCtrl | kModAlt)) != 0) return false;
  switch (key.code) {
    case KeyCode::Char:
      return key.ch != 127 && key.mods == 0;
    case KeyCode::Function:
      return key.ch >= 1 && key.ch <= 12;
    case KeyCode::Alt:
      return key.ch != 27 && key.mods == 0;  // Esc Esc is two Escs, never Alt-Esc
    default:
      return key.ch == 0;
  }
}

}  // namespace

}  // namespace korvin

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvin;
  ScriptedKeyInput input;
  std::vector<InputEvent> events;  // without Esc: what each event alone must give
  std::string run;
  int resizes = 0;
  bool has_esc = false;
  const auto flush = [&] {
    ScriptedKeyInput one;
    one.bytes(run);
    while (!one.empty()) events.push_back(one.next());
    input.bytes(run);
    run.clear();
  };
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b == kNamedMark && i + 1 < size) {
      flush();
      const std::uint32_t code = kFirstCode + data[++i] % 4;
      input.named(code);
      events.push_back({InputEvent::Kind::Named, code});
    } else if (b == kResizeMark) {
      flush();
      input.resize();
      events.push_back({InputEvent::Kind::Resize, 0});
      ++resizes;
    } else if (b == kGapMark) {
      flush();
      input.gap();
      events.push_back({InputEvent::Kind::None, 0});
    } else {
      has_esc = has_esc || b == 27;
      run.push_back(static_cast<char>(b));
    }
  }
  flush();

  std::vector<Key> keys;
  int seen_resizes = 0;
  while (!input.empty()) {
    const std::size_t before = input.size();
    const InputEvent first = input.next();
    if (first.kind == InputEvent::Kind::None) continue;
    const Decoded d = decode_key(first, input, kNamed);
    FUZZ_CHECK(input.size() < before, "a step took no event (%zu left)", before);
    if (d.resized) ++seen_resizes;
    if (d.key) {
      FUZZ_CHECK(well_formed(*d.key), "key {%d, %d, %d}", static_cast<int>(d.key->code), d.key->ch,
                 d.key->mods);
      keys.push_back(*d.key);
    }
  }
  FUZZ_CHECK(seen_resizes == resizes, "%d resizes reported of %d", seen_resizes, resizes);
  FUZZ_CHECK(keys.size() <= events.size(), "%zu keys from %zu events", keys.size(), events.size());

  if (!has_esc) {
    std::vector<Key> expected;
    for (const InputEvent& e : events) {
      if (e.kind == InputEvent::Kind::Char) {
        if (auto key = character_key(e.value)) expected.push_back(*key);
      } else if (e.kind == InputEvent::Kind::Named) {
        const auto found = kNamed.find(e.value);
        expected.push_back(found != kNamed.end() ? found->second : Key{KeyCode::Other});
      }
    }
    FUZZ_CHECK(keys == expected, "without Esc: %zu keys, %zu expected", keys.size(),
               expected.size());
  }
  return 0;
}
