#pragma once
// Runs a line-oriented job over an input on several threads with output in
// input order. A reader cuts the input into blocks of whole lines, workers
// process blocks into results of their own, and the calling thread writes the
// results strictly in block order. The cutting depends only on the input and
// the block size, never on the number of workers or on how the input arrives
// (file, pipe, terminal), so a job whose block results merge in order gives
// the same output for every number of workers.
//
// A line end is LF, CRLF or a lone CR, and each counts as one line:
//   "a\r\nb\rc\nd" -> lines "a", "b", "c", "d" (1 to 4); a CRLF is never split
//   between two blocks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct BlockReaderOptions {
  // A block holds the whole lines that start in its first block_size bytes
  // of input: at most that many bytes, unless a single line is longer, which
  // then makes a block of its own.
  std::size_t block_size = std::size_t{1} << 20;
  // 0: no limit. Otherwise a line longer than this is handed on cut to
  // max_line_length + 1 bytes followed by its line end, so that a processor
  // can still see that it is too long without the reader holding it.
  std::size_t max_line_length = 0;
};

// Where the line that starts at pos ends: content_end is the first byte of
// its line end (or text.size()), next the first byte of the following line.
struct LineSpan {
  std::size_t content_end;
  std::size_t next;
};
LineSpan find_line_end(std::string_view text, std::size_t pos);

// The number of line ends in text (a CR as its last byte counts as one).
long long count_line_ends(std::string_view text);

// Reads blocks from a file descriptor. Not thread-safe, except interrupt().
class BlockReader {
 public:
  // already_read: bytes taken from fd before the reader started; they are the
  // start of the first block, and first_line is the number of the line they
  // start on (or that the next byte of fd starts on when they are empty).
  BlockReader(int fd, std::string already_read, long long first_line,
              BlockReaderOptions options = {});
  ~BlockReader();
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // The next block into text, and the number of its first line. False at the
  // end of the input, after a read error and after interrupt().
  bool next(std::string& text, long long& first_line);

  // Gives back the unprocessed end of the last block (it started on line
  // first_line): the next block starts with it.
  void put_back(std::string_view text, long long first_line);

  // From any thread: a read in progress or to come returns at once, as at the
  // end of the input.
  void interrupt();

  // errno of a failed read, 0 if none.
  int error() const { return error_; }

 private:
  bool fill(std::string& text, std::size_t size);
  bool cut_overlong_line(std::string& text);

  int fd_;
  BlockReaderOptions options_;
  std::string carry_;
  long long next_line_;
  bool end_ = false;
  int error_ = 0;
  bool interrupted_ = false;
  int wake_[2] = {-1, -1};
};

struct BlockView {
  std::string_view text;
  long long first_line = 1;
  std::uint64_t index = 0;  // 0 for the first block of the run
};

struct PipelineOptions {
  int jobs = 1;  // 1: everything on the calling thread, no threads at all
  int blocks_per_worker = 3;
};

enum class PipelineEnd { kInputDone, kStopped };

// The number of results a run keeps at once: the bound on the memory it uses.
std::size_t pipeline_slots(const PipelineOptions& options);

// process(slot, block) fills result slot (0 <= slot < pipeline_slots) on a
// worker; write(slot) takes it on the calling thread, in block order, and
// returns false to stop the run: then the reader and the workers stop
// promptly and kStopped is returned. A slot is reused for a later block only
// after its write. Read errors end the input: see reader.error().
PipelineEnd run_block_pipeline(BlockReader& reader, const PipelineOptions& options,
                               const std::function<void(std::size_t, const BlockView&)>& process,
                               const std::function<bool(std::size_t)>& write);

// The same with a result of type Result per slot. process(block, result) must
// set every part of result: a slot's result still holds an earlier block's,
// so that buffers keep their capacity.
template <class Result, class Process, class Write>
PipelineEnd run_pipeline(BlockReader& reader, const PipelineOptions& options, Process&& process,
                         Write&& write) {
  std::vector<Result> results(pipeline_slots(options));
  return run_block_pipeline(
      reader, options,
      [&](std::size_t slot, const BlockView& block) { process(block, results[slot]); },
      [&](std::size_t slot) -> bool { return write(results[slot]); });
}

// The processors this process may run on (its CPU affinity mask), at least 1.
int available_processors();
