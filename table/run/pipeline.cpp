/*
 * Moves blocks from a reader through processing to a writer, either in a plain loop on the calling
 * thread or through a ring of slots. In the ring, one thread reads, several workers process and
 * the calling thread writes. A slot goes from free to read to done and back to free, and its state
 * says who may touch it, so reading, processing and writing run outside the one mutex. Workers may
 * finish in any order; output stays in order because the writer waits for the slot of the next
 * block by number.
 */
#include "table/run/pipeline.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace korvin {

// With 4 jobs and 3 blocks per worker this gives 12; a blocks_per_worker below 1 counts as 1, so
// no worker lacks a slot.
std::size_t pipeline_slots(const PipelineOptions& options) {
  if (options.jobs <= 1) return 1;
  return static_cast<std::size_t>(options.jobs) *
         static_cast<std::size_t>(std::max(options.blocks_per_worker, 1));
}

namespace {

PipelineEnd run_on_calling_thread(BlockReader& reader,
                                  const std::function<void(std::size_t, const BlockView&)>& process,
                                  const std::function<bool(std::size_t)>& write) {
  std::string text;
  BlockView block;
  for (;; ++block.index) {
    if (!reader.next(text, block.first_line)) return PipelineEnd::kInputDone;
    // The view is set anew after each read, as next() refills the string it points into.
    block.text = text;
    block.waited = reader.waited();
    process(0, block);
    if (!write(0)) return PipelineEnd::kStopped;
  }
}

// Block i lives in slot i % slots from its reading to the end of its write,
// so the reader can run at most `slots` blocks ahead of the writer.
class BlockRing {
 public:
  BlockRing(BlockReader& reader, std::size_t slots,
            const std::function<void(std::size_t, const BlockView&)>& process,
            const std::function<bool(std::size_t)>& write)
      : reader_(reader), process_(process), write_(write), slots_(slots) {}

  PipelineEnd run(int workers) {
    std::thread reading([this] { read_blocks(); });
    std::vector<std::thread> working;
    for (int i = 0; i < workers; ++i) working.emplace_back([this] { work(); });
    const PipelineEnd end = write_blocks();
    // The threads use this object's members, so they must end before it goes. write_blocks()
    // returns only once input_done_ or stop_ is set, which lets them all finish.
    reading.join();
    for (std::thread& t : working) t.join();
    return end;
  }

 private:
  enum class State { kFree, kRead, kDone };
  struct Slot {
    State state = State::kFree;
    std::string text;
    BlockView block;
  };

  void read_blocks() {
    for (std::uint64_t i = 0;; ++i) {
      Slot& slot = slots_[i % slots_.size()];
      {
        std::unique_lock lock(mutex_);
        reader_wakes_.wait(lock, [&] { return stop_ || slot.state == State::kFree; });
        if (stop_) break;
      }
      // The slot is the reader's alone until it is marked read.
      const bool got = reader_.next(slot.text, slot.block.first_line);
      slot.block.text = slot.text;
      slot.block.index = i;
      slot.block.waited = reader_.waited();
      std::lock_guard lock(mutex_);
      // Leaving the loop releases this lock before the one below is taken; the mutex is not
      // recursive.
      if (!got) break;
      slot.state = State::kRead;
      read_count_ = i + 1;
      worker_wakes_.notify_one();
    }
    std::lock_guard lock(mutex_);
    input_done_ = true;
    worker_wakes_.notify_all();
    writer_wakes_.notify_one();
  }

  void work() {
    for (;;) {
      std::uint64_t i;
      {
        std::unique_lock lock(mutex_);
        worker_wakes_.wait(lock, [&] { return stop_ || input_done_ || taken_ < read_count_; });
        // After the input ends, blocks still waiting are taken first: with 5 read and 4 taken, one
        // worker gets block 4 and the next to look returns.
        if (stop_ || taken_ == read_count_) return;
        i = taken_++;
      }
      const std::size_t s = i % slots_.size();
      process_(s, slots_[s].block);
      std::lock_guard lock(mutex_);
      slots_[s].state = State::kDone;
      // Only the block the writer waits for can let it go on. If written_ is 2, finishing block 3
      // wakes nobody; the writer finds that slot done when it gets there.
      if (i == written_) writer_wakes_.notify_one();
    }
  }

  PipelineEnd write_blocks() {
    for (;;) {
      const std::size_t s = written_ % slots_.size();
      {
        std::unique_lock lock(mutex_);
        writer_wakes_.wait(lock, [&] {
          return slots_[s].state == State::kDone || (input_done_ && written_ == read_count_);
        });
        if (slots_[s].state != State::kDone) return PipelineEnd::kInputDone;
      }
      const bool ok = write_(s);
      std::lock_guard lock(mutex_);
      slots_[s].state = State::kFree;
      ++written_;
      reader_wakes_.notify_one();
      if (!ok) {
        stop_ = true;
        reader_wakes_.notify_one();
        worker_wakes_.notify_all();
        // The reading thread may be inside next(), where it does not look at stop_, and run() has
        // yet to join it.
        reader_.interrupt();
        return PipelineEnd::kStopped;
      }
    }
  }

  BlockReader& reader_;
  const std::function<void(std::size_t, const BlockView&)>& process_;
  const std::function<bool(std::size_t)>& write_;
  std::vector<Slot> slots_;

  std::mutex mutex_;
  std::condition_variable reader_wakes_, worker_wakes_, writer_wakes_;
  std::uint64_t read_count_ = 0;  // blocks read
  std::uint64_t taken_ = 0;       // blocks given to a worker
  std::uint64_t written_ = 0;     // touched by the writer only, read under the lock
  bool input_done_ = false;
  bool stop_ = false;
};

}  // namespace

PipelineEnd run_block_pipeline(BlockReader& reader, const PipelineOptions& options,
                               const std::function<void(std::size_t, const BlockView&)>& process,
                               const std::function<bool(std::size_t)>& write) {
  if (options.jobs <= 1) return run_on_calling_thread(reader, process, write);
  BlockRing ring(reader, pipeline_slots(options), process, write);
  return ring.run(options.jobs);
}

int available_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  // hardware_concurrency() may return 0 when the number is not known.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace korvin
