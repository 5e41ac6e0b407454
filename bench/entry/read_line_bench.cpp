// A paste into the entry field: every key is already waiting, so the line is
// filled in batches and the screen is presented once, at Enter's wait.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "console/console.h"
#include "entry/read_line.h"

namespace korvin {

namespace {

// Serves a fixed run of keys, all but the last (Enter, pressed after the
// paste) already waiting; counts presents.
class PasteTerminal final : public Terminal {
 public:
  explicit PasteTerminal(std::vector<Key> keys) : keys_(std::move(keys)) {}
  void present(const Screen&) override { ++presents; }
  Key read_key() override { return keys_[next_++]; }
  bool key_waiting() override { return next_ + 1 < keys_.size(); }
  void beep() override { ++beeps; }
  ClockReading clock() override { return {}; }
  void set_cursor(CursorShape) override {}
  void sleep_ms(int) override {}
  void restore() override {}
  void rewind() { next_ = 0; }

  long presents = 0;
  long beeps = 0;

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

std::vector<Key> paste_keys(std::size_t length, bool at_start) {
  std::vector<Key> keys;
  if (at_start) {
    keys.push_back(char_key('x'));
    keys.push_back(Key{KeyCode::Home, 0, 0});
    keys.push_back(Key{KeyCode::Insert, 0, 0});
  }
  for (std::size_t i = 0; i < length; ++i) keys.push_back(char_key('0' + i % 10));
  keys.push_back(char_key(13));
  return keys;
}

void run_paste(benchmark::State& state, bool at_start) {
  const auto length = static_cast<std::size_t>(state.range(0));
  PasteTerminal terminal(paste_keys(length, at_start));
  const ConsoleAttachment attachment(terminal);
  console_set_print_area(1, 25);
  for (auto _ : state) {
    terminal.rewind();
    console_locate(20, 41);
    std::string line = console_read_line(" ");
    benchmark::DoNotOptimize(line);
  }
  state.counters["presents_per_read"] = benchmark::Counter(static_cast<double>(terminal.presents),
                                                           benchmark::Counter::kAvgIterations);
  state.counters["bells_per_read"] =
      benchmark::Counter(static_cast<double>(terminal.beeps), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(length));
}

// Appending: each batch is echoed on its own.
void BM_PasteAtEnd(benchmark::State& state) { run_paste(state, false); }
// Inserting before an existing character: each batch rewrites the rest of the line.
void BM_PasteInsertedAtStart(benchmark::State& state) { run_paste(state, true); }

BENCHMARK(BM_PasteAtEnd)->Arg(40)->Arg(254);
BENCHMARK(BM_PasteInsertedAtStart)->Arg(40)->Arg(254);

}  // namespace

}  // namespace korvin

BENCHMARK_MAIN();
