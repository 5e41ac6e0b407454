#include "table/run/block_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "table/read/byte_chunk.h"

namespace korvin {
namespace {

constexpr std::size_t kNoCut = std::string_view::npos;

// Just past the last line end that starts in the first `limit` bytes of text.
// A CR as the last byte may be the first half of a CRLF, so it counts only at
// the end of the input.
std::size_t last_cut(std::string_view text, std::size_t limit, bool at_end) {
  for (std::size_t p = std::min(limit, text.size()); p > 0; --p) {
    const char c = text[p - 1];
    if (c == '\n') return p;
    if (c != '\r') continue;
    if (p < text.size()) return text[p] == '\n' ? p + 1 : p;
    if (at_end) return p;
  }
  return kNoCut;
}

// Just past the first line end at or after from, with the same rule for a CR
// at the end.
std::size_t first_cut(std::string_view text, std::size_t from, bool at_end) {
  const std::size_t p = text.find_first_of("\r\n", from);
  if (p == std::string_view::npos) return kNoCut;
  if (text[p] == '\n') return p + 1;
  if (p + 1 < text.size()) return text[p + 1] == '\n' ? p + 2 : p + 1;
  return at_end ? p + 1 : kNoCut;
}

}  // namespace

namespace {

// The line end whose first byte is at text[at].
LineSpan line_end_at(std::string_view text, std::size_t at) {
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return {at, at + 2};
  return {at, at + 1};
}

}  // namespace

LineSpan find_line_end(std::string_view text, std::size_t pos) {
  // Every row is found here: one compare of sixteen bytes against both LF
  // and CR finds a short line's end in two or three steps, with no call.
  const char* const data = text.data();
  std::size_t i = pos;
  for (; i + kChunkBytes <= text.size(); i += kChunkBytes) {
    const Chunk chunk = load_chunk(data + i);
    const unsigned ends = chunk.equal_bits('\n') | chunk.equal_bits('\r');
    if (ends != 0) return line_end_at(text, i + first_bit(ends));
  }
  for (; i < text.size(); ++i) {
    if (data[i] == '\n' || data[i] == '\r') return line_end_at(text, i);
  }
  return {text.size(), text.size()};
}

long long count_line_ends(std::string_view text) {
  // One pass: an LF, or a CR not followed by LF, ends a line.
  const char* const data = text.data();
  const std::size_t size = text.size();
  long long n = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Each byte of the sum counts up to 255 ends before it is added up; the
  // load one byte on sees whether a CR is the first half of a CRLF.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  while (i + kChunkBytes + 1 <= size) {
    __m128i sum = _mm_setzero_si128();
    for (int round = 0; round < 255 && i + kChunkBytes + 1 <= size; ++round, i += kChunkBytes) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
      const __m128i lone_cr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
      sum = _mm_sub_epi8(sum, _mm_or_si128(_mm_cmpeq_epi8(here, lf), lone_cr));
    }
    const __m128i halves = _mm_sad_epu8(sum, _mm_setzero_si128());
    n += _mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_srli_si128(halves, 8));
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == '\n') ++n;
    if (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n')) ++n;
  }
  return n;
}

BlockReader::BlockReader(int fd, std::string already_read, long long first_line,
                         BlockReaderOptions options)
    : fd_(fd), options_(options), carry_(std::move(already_read)), next_line_(first_line) {
  options_.block_size = std::max<std::size_t>(options_.block_size, 1);
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

BlockReader::~BlockReader() {
  if (wake_[0] >= 0) close(wake_[0]);
  if (wake_[1] >= 0) close(wake_[1]);
}

void BlockReader::interrupt() {
  if (wake_[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(wake_[1], &byte, 1);
  }
}

// Reads until text holds size bytes or the input ends. False once the input
// has failed or been interrupted.
void BlockReader::watch_start(std::size_t length, StartCheck check) {
  start_length_ = length;
  start_check_ = std::move(check);
  start_.assign(carry_, 0, std::min(length, carry_.size()));
  if (start_.size() == length) check_start(false);
}

void BlockReader::see(std::string_view bytes) {
  if (!start_check_ || start_done_ || start_.size() >= start_length_) return;
  start_.append(bytes.substr(0, start_length_ - start_.size()));
  if (start_.size() == start_length_) check_start(false);
}

bool BlockReader::check_start(bool whole) {
  if (!start_check_ || start_done_ || (start_.size() == start_checked_ && !whole)) {
    return !refused_;
  }
  start_checked_ = start_.size();
  if (!start_check_(start_, whole)) {
    refused_ = true;
    end_ = true;
    return false;
  }
  if (whole || start_.size() == start_length_) {
    start_done_ = true;
    std::string().swap(start_);
  }
  return true;
}

// Reads until text holds size bytes or the input ends; where the reader hands
// on lines as they come, also when it would wait and text holds a whole
// line. False once the input has failed, been interrupted or been refused.
bool BlockReader::fill(std::string& text, std::size_t size) {
  while (text.size() < size && !end_) {
    if (wake_[0] >= 0) {
      // A read that would wait for a slow pipe must not keep a stopped run.
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      int ready = poll(fds, 2, 0);
      if (ready == 0) {
        // Before a wait: the start as far as it came, and the lines so far.
        if (!check_start(false)) break;
        if (options_.hand_on_when_waiting && last_cut(text, text.size(), false) != kNoCut) {
          waited_ = true;
          break;
        }
        ready = poll(fds, 2, -1);
      }
      if (ready < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        end_ = true;
        break;
      }
      if (fds[1].revents != 0) {
        interrupted_ = true;
        end_ = true;
        break;
      }
    }
    const std::size_t old = text.size();
    text.resize(size);
    const ssize_t n = read(fd_, text.data() + old, size - old);
    text.resize(old + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    see(std::string_view(text).substr(old));
    if (n == 0) {
      end_ = true;
      check_start(true);
    }
    if (n < 0 && errno != EINTR) {
      error_ = errno;
      end_ = true;
    }
  }
  return error_ == 0 && !interrupted_ && !refused_;
}

// text is the start of one line, with no line end in it and longer than the
// limit: keep the limit and one byte more, skip to the line end and keep that.
bool BlockReader::cut_overlong_line(std::string& text) {
  std::string rest = text.substr(options_.max_line_length + 1);
  text.resize(options_.max_line_length + 1);
  for (;;) {
    const std::size_t p = rest.find_first_of("\r\n");
    if (p != std::string::npos) {
      const bool crlf = rest[p] == '\r' && p + 1 < rest.size() && rest[p + 1] == '\n';
      if (rest[p] == '\n' || p + 1 < rest.size() || end_) {
        const std::size_t next = p + (crlf ? 2 : 1);
        text.append(rest, p, next - p);
        carry_.assign(rest, next);
        return true;
      }
      rest = "\r";
    } else {
      if (end_) return true;
      rest.clear();
    }
    if (!fill(rest, rest.size() + options_.block_size)) return false;
  }
}

bool BlockReader::next(std::string& text, long long& first_line) {
  waited_ = false;
  text.clear();
  text.swap(carry_);
  first_line = next_line_;
  bool ok = fill(text, options_.block_size);
  std::size_t cut = ok ? last_cut(text, options_.block_size, end_) : kNoCut;
  // No line end in the first block_size bytes: the block is one long line,
  // grown to its line end.
  std::size_t searched = 0;
  while (ok && cut == kNoCut) {
    cut = first_cut(text, searched, end_);
    if (cut != kNoCut) break;
    if (end_) {
      cut = text.size();
      break;
    }
    if (options_.max_line_length != 0 && text.size() > options_.max_line_length + 1) {
      ok = cut_overlong_line(text);
      cut = text.size();
      break;
    }
    searched = text.size() - 1;
    ok = fill(text, text.size() + options_.block_size);
  }
  if (!ok) {
    text.clear();
    carry_.clear();
    return false;
  }
  if (cut < text.size()) {
    carry_.assign(text, cut);
    text.resize(cut);
  }
  next_line_ += count_line_ends(text);
  return !text.empty();
}

std::string_view BlockReader::peek(std::size_t length, bool& ended) {
  waited_ = false;
  fill(carry_, length);
  ended = end_ && carry_.size() < length;
  return std::string_view(carry_).substr(0, std::min(length, carry_.size()));
}

void BlockReader::put_back(std::string_view text, long long first_line) {
  carry_.insert(0, text);
  next_line_ = first_line;
}

}  // namespace korvin
