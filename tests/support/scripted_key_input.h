#pragma once
// A KeyInput for tests and fuzzing: the events a terminal library would
// report, queued ahead. Bytes become characters by UTF-8 (a byte that starts
// no valid sequence is the character of its own value); a gap stands for the
// moment where nothing more has arrived yet.

#include <deque>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace korvin {

class ScriptedKeyInput final : public KeyInput {
 public:
  // Queues the characters of these bytes.
  void bytes(std::string_view bytes);
  void named(std::uint32_t code) { events_.push_back({InputEvent::Kind::Named, code}); }
  void resize() { events_.push_back({InputEvent::Kind::Resize, 0}); }
  void gap() { events_.push_back({InputEvent::Kind::None, 0}); }

  InputEvent next() override;
  void unread(InputEvent event) override { events_.push_front(event); }
  bool empty() const { return events_.empty(); }
  std::size_t size() const { return events_.size(); }

 private:
  std::deque<InputEvent> events_;
};

struct DecodedKeys {
  std::vector<Key> keys;
  int resizes = 0;
};

// Decodes every queued event as CursesTerminal would read them one key at a
// time; a gap ends a sequence in progress.
DecodedKeys decode_all(ScriptedKeyInput& input, const NamedKeys& named);

}  // namespace korvin
