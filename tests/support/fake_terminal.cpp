/*
 * Plays the terminal for a test: keys come from a queue, time moves when a test, a sleep or a
 * clock reading moves it, and output is recorded. Pauses are kept as counts of keys read, which
 * ties them to a place in the queue without marking the keys.
 */
#include "tests/support/fake_terminal.h"

namespace korvin {

namespace {
constexpr long kDay = 8640000;  // hundredths
}

void FakeTerminal::type(std::string_view chars) {
  for (char c : chars) keys_.push_back(char_key(static_cast<std::uint8_t>(c)));
}

void FakeTerminal::press(Key key) { keys_.push_back(key); }

// With 2 keys read and 3 queued the pause is at 5: key_waiting says no once reads_ is 5, and the
// next read_key drops the pause.
void FakeTerminal::pause() { pauses_.push_back(reads_ + static_cast<long>(keys_.size())); }

bool FakeTerminal::key_waiting() {
  if (!pauses_.empty() && pauses_.front() == reads_) return false;
  return !keys_.empty();
}

void FakeTerminal::arrive(Key key) {
  pause();
  press(key);
}

// The second modulo brings a negative time into the day: -1 becomes 8639999.
void FakeTerminal::set_time(long hundredths) { now_ = ((hundredths % kDay) + kDay) % kDay; }

void FakeTerminal::advance(long hundredths) { set_time(now_ + hundredths); }

void FakeTerminal::present(const Screen& screen) {
  ++presents;
  frames.push_back(screen);
  if (frames.size() > kKeptFrames) frames.pop_front();
}

Key FakeTerminal::read_key() {
  while (!pauses_.empty() && pauses_.front() <= reads_) pauses_.pop_front();
  if (keys_.empty()) throw KeysExhausted{};
  const Key key = keys_.front();
  keys_.pop_front();
  ++reads_;
  return key;
}

ClockReading FakeTerminal::clock() {
  ++clock_readings;
  const long now = now_;
  advance(step_);
  return ClockReading{static_cast<int>(now / 360000), static_cast<int>(now / 6000 % 60),
                      static_cast<int>(now / 100 % 60), static_cast<int>(now % 100)};
}

void FakeTerminal::set_cursor(CursorShape shape) {
  cursor = shape;
  cursor_history.push_back(shape);
}

void FakeTerminal::sleep_ms(int milliseconds) {
  slept_ms += milliseconds;
  ++sleeps;
  if (milliseconds > longest_sleep_ms) longest_sleep_ms = milliseconds;
  sleep_remainder_ms_ += milliseconds;
  // The clock counts hundredths, so odd milliseconds are carried: two sleeps of 15 ms move it by 1
  // and then by 2.
  advance(sleep_remainder_ms_ / 10);
  sleep_remainder_ms_ %= 10;
}

}  // namespace korvin
