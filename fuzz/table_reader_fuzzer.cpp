// Any text through korvin-table's reading path as the run drives it: the
// BlockReader over a file in memory, in blocks of 1 to 64 bytes and with a
// short line limit (both from the first byte), the start of the input
// watched and read. The blocks join back to the text, a line over the limit
// cut to no less than the limit and a byte; each block but the last ends a line, no CRLF is
// split, each knows the number of its first line, and only a single line
// makes a block over its size. The check of the start refuses exactly what
// the check of the whole first 4 KiB refuses, and the start (its header
// line, first row, messages and the mapping it decides) is the same in small
// blocks as in one.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "table/read/input_check.h"
#include "table/run/block_reader.h"
#include "table/run/input_start.h"

namespace korvin {
namespace {

int memory_file(std::string_view text) {
  const int fd = memfd_create("table_reader_fuzzer", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0, "no file in memory");
  FUZZ_CHECK(write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()),
             "the text was not written to the file in memory");
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Whether joined is the text line by line, with the same line ends, where a
// line over limit + 1 bytes may be cut to a start of it of at least that
// length (a line that fits in a block with others is handed on whole).
bool joins_back(std::string_view joined, std::string_view text, std::size_t limit) {
  std::size_t j = 0, t = 0;
  while (j < joined.size() && t < text.size()) {
    const LineSpan a = find_line_end(joined, j);
    const LineSpan b = find_line_end(text, t);
    const std::string_view got = joined.substr(j, a.content_end - j);
    const std::string_view line = text.substr(t, b.content_end - t);
    const bool same = got == line || (line.size() > limit + 1 && got.size() >= limit + 1 &&
                                      line.substr(0, got.size()) == got);
    if (!same) return false;
    if (joined.substr(a.content_end, a.next - a.content_end) !=
        text.substr(b.content_end, b.next - b.content_end)) {
      return false;
    }
    j = a.next;
    t = b.next;
  }
  return j == joined.size() && t == text.size();
}

void check_blocks(std::string_view text, std::size_t block_size, std::size_t limit) {
  const int fd = memory_file(text);
  BlockReader reader(fd, {}, 1, {block_size, limit, true});
  std::string joined, block;
  long long first_line = 0;
  bool last_ended_line = true;
  while (reader.next(block, first_line)) {
    FUZZ_CHECK(last_ended_line, "a block before the last ends inside a line");
    FUZZ_CHECK(first_line == 1 + count_line_ends(joined), "block first line %lld, counted %lld",
               first_line, 1 + count_line_ends(joined));
    FUZZ_CHECK(!(joined.size() > 0 && joined.back() == '\r' && block.front() == '\n'),
               "a CRLF split between blocks");
    if (block.size() > block_size) {
      FUZZ_CHECK(find_line_end(block, 0).next == block.size(),
                 "a block of %zu bytes over its size holds more than one line", block.size());
    }
    last_ended_line = block.back() == '\n' || block.back() == '\r';
    joined += block;
  }
  close(fd);
  FUZZ_CHECK(reader.error() == 0, "a read error from a file in memory");
  FUZZ_CHECK(joins_back(joined, text, limit), "the blocks do not join back to the text");
}

struct Start {
  bool stopped = false;
  bool header = false;
  std::string out, err;
  std::string rest;  // what the reader gives after the start
};

Start read_start(std::string_view text, std::size_t block_size) {
  const int fd = memory_file(text);
  BlockReader reader(fd, {}, 1, {block_size, kMaxLineLength, true});
  StartCheck check;
  reader.watch_start(kInputCheckLength, std::ref(check));
  BlockOutput head;
  const InputStart start = read_input_start(reader, check, TableOptions{}, head);
  Start s{start.stopped, start.setup.mapping.header, head.out, head.err, {}};
  std::string block;
  long long first_line = 0;
  while (!start.stopped && reader.next(block, first_line)) s.rest += block;
  close(fd);
  const InputCheck whole =
      check_input_start(text.substr(0, kInputCheckLength), text.size() < kInputCheckLength);
  FUZZ_CHECK(reader.refused() == !whole.text, "the watched start is refused otherwise");
  FUZZ_CHECK(!reader.refused() || (start.stopped && head.out.empty()),
             "a refused start has output");
  return s;
}

}  // namespace
}  // namespace korvin

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t block_size = 1 + data[0] % 64;
  const std::size_t limit = 1 + data[0] / 64 * 8;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  korvin::check_blocks(text, block_size, limit);
  const korvin::Start small = korvin::read_start(text, block_size);
  const korvin::Start whole = korvin::read_start(text, std::size_t{1} << 18);
  FUZZ_CHECK(small.stopped == whole.stopped && small.header == whole.header &&
                 small.out == whole.out && small.err == whole.err && small.rest == whole.rest,
             "the start in blocks of %zu reads otherwise than in one", block_size);
  return 0;
}
