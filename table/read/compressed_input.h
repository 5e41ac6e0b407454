#pragma once
// Compressed input, told by its first bytes. gzip is read through zlib: a
// thread of its own inflates the file into a socket whose other end reads
// like the plain input would, so the block reader and everything after it
// never see the difference. zstd, xz, bzip2 and zip are named, with the
// command that unpacks them, and not read.
//   "\x1F\x8B..."       -> kGzip
//   "\x28\xB5\x2F\xFD"  -> kZstd: "the input is zstd-compressed; ... zstd -dc FILE | korvin-table"

#include <string>
#include <string_view>
#include <thread>

namespace korvin {

enum class Compression { kNone, kGzip, kZstd, kXz, kBzip2, kZip };

// The longest magic number looked for; a shorter start is looked at whole.
inline constexpr std::size_t kCompressionMagicLength = 6;

Compression detect_compression(std::string_view start);

// For a compression korvin-table does not read: the message that names it
// and how to unpack it first.
std::string compression_refusal(Compression compression);

// Inflates a gzip stream (one member or several, as gzip -c a b and bgzip
// write) from already_read and then fd, into read_fd(). Ends early, without a
// word, when it is destroyed before its end was read. A stream that is
// damaged or cut off ends the decompressed text there, and finish() says so.
class GzipInput {
 public:
  GzipInput(int fd, std::string already_read);
  ~GzipInput();  // closes the reading end and waits for the thread
  GzipInput(const GzipInput&) = delete;
  GzipInput& operator=(const GzipInput&) = delete;

  // -1 when no socket could be made (then finish() says why).
  int read_fd() const { return read_fd_; }
  // Once read_fd() gave its end: waits for the thread and says what was wrong
  // with the stream, or nothing.
  std::string finish();

 private:
  void inflate_all(int fd, std::string already_read);

  int read_fd_ = -1;
  int write_fd_ = -1;
  std::string error_;
  std::thread thread_;
};

}  // namespace korvin
