#pragma once
// A Terminal for tests: keys come from a queue, the clock is the test's, and
// every beep, cursor change and presented frame is recorded.

#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace korvin {

// Thrown by read_key when the test has queued no more keys: it ends a run of
// the program on the fake terminal.
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("no more keys queued") {}
};

class FakeTerminal : public Terminal {
 public:
  // Queues each byte as a character key.
  void type(std::string_view chars);
  void press(Key key);
  // Once the keys queued so far have been read, the terminal reports no key
  // waiting until the next read: the program waits there as for a user who
  // stops typing (it presents the screen and shows the cursor).
  void pause();
  // A key that comes only once the program blocks for one: pause(), then
  // press(key); the program takes the path of a user who types slowly.
  void arrive(Key key);

  // The clock, in hundredths of a second since midnight; it wraps at midnight.
  void set_time(long hundredths);
  long time() const { return now_; }
  // How far the clock moves on at each reading (0: it moves only by sleeps).
  void set_clock_step(long hundredths) { step_ = hundredths; }

  void present(const Screen& screen) override;
  Key read_key() override;
  bool key_waiting() override;
  void beep() override { ++beeps; }
  ClockReading clock() override;
  void set_cursor(CursorShape shape) override;
  void sleep_ms(int milliseconds) override;
  void restore() override { ++restores; }

  std::deque<Key>& keys() { return keys_; }

  int beeps = 0;
  int restores = 0;
  int clock_readings = 0;
  long slept_ms = 0;
  int sleeps = 0;
  int longest_sleep_ms = 0;
  CursorShape cursor = CursorShape::Hidden;
  std::vector<CursorShape> cursor_history;
  // The latest presented frames, oldest first (at most kKeptFrames).
  static constexpr std::size_t kKeptFrames = 256;
  std::deque<Screen> frames;
  long presents = 0;

 private:
  void advance(long hundredths);

  std::deque<Key> keys_;
  long reads_ = 0;
  std::deque<long> pauses_;  // read counts at which no key is waiting
  long now_ = 0;
  long step_ = 0;
  long sleep_remainder_ms_ = 0;
};

}  // namespace korvin
