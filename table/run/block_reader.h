#pragma once
// The one line cutter of korvin-table: it reads a file descriptor in blocks
// of whole lines. A line end is LF, CRLF or a lone CR, and each counts as one
// line:
//   "a\r\nb\rc\nd" -> lines "a", "b", "c", "d" (1 to 4); a CRLF is never split
//   between two blocks.
// The cutting depends only on the input and the block size, never on how the
// input arrives (file, pipe, terminal).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace korvin {

struct BlockReaderOptions {
  // A block holds the whole lines that start in its first block_size bytes
  // of input: at most that many bytes, unless a single line is longer, which
  // then makes a block of its own.
  std::size_t block_size = std::size_t{1} << 20;
  // 0: no limit. Otherwise a line longer than this is handed on cut to
  // max_line_length + 1 bytes followed by its line end, so that a processor
  // can still see that it is too long without the reader holding it.
  std::size_t max_line_length = 0;
  // When a read would wait (a pipe whose writer is slow), the whole lines
  // read so far make a block at once: rows then flow as the input comes, and
  // the cutting depends on timing too.
  bool hand_on_when_waiting = false;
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

  // check(start, whole) sees the first length bytes of the input as they
  // come, in order: when they are all in, when the input ends in them
  // (whole), and before every wait until then. Its false refuses the input:
  // reading then ends as at the end of the input, with refused() set. Set it
  // before the first block.
  using StartCheck = std::function<bool(std::string_view start, bool whole)>;
  void watch_start(std::size_t length, StartCheck check);
  bool refused() const { return refused_; }

  // Whether the last block (or peek) ended where the input waited.
  bool waited() const { return waited_; }

  // The first bytes of what the next block starts with, read to length bytes
  // (fewer only where the input ends) whether or not a line ends in them; the
  // next block still starts with them. ended is set when the input ends
  // before length bytes.
  std::string_view peek(std::size_t length, bool& ended);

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
  void see(std::string_view bytes);
  bool check_start(bool whole);
  bool cut_overlong_line(std::string& text);

  int fd_;
  BlockReaderOptions options_;
  std::string carry_;
  long long next_line_;
  bool end_ = false;
  int error_ = 0;
  bool interrupted_ = false;
  bool waited_ = false;
  int wake_[2] = {-1, -1};
  StartCheck start_check_;
  std::size_t start_length_ = 0;
  std::string start_;
  std::size_t start_checked_ = 0;  // the bytes of start_ last checked
  bool start_done_ = false;
  bool refused_ = false;
};

}  // namespace korvin
