/*
 * Recognises compressed input by its first bytes, words the refusal for kinds that are not read,
 * and inflates gzip on a thread. The constructor makes a socket pair and starts inflate_all, which
 * takes the bytes already read, then those of fd, and sends the result to the end that read_fd()
 * gives out. The thread closes its own end when done, which the reader sees as end of input.
 * error_ is shared without a lock: the thread writes it, and finish() reads it only after the
 * join.
 */
#include "table/read/compressed_input.h"

#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace korvin {
namespace {

struct Magic {
  std::string_view bytes;
  Compression compression;
};

// The xz mark holds a NUL, so its length is given outright; as a plain literal it would end one
// byte early. A mark longer than kCompressionMagicLength needs that constant raised as well.
constexpr Magic kMagics[] = {
    {"\x1F\x8B", Compression::kGzip},
    {"\x28\xB5\x2F\xFD", Compression::kZstd},
    {std::string_view("\xFD"
                      "7zXZ\0",
                      6),
     Compression::kXz},
    {"BZh", Compression::kBzip2},
    {"PK\x03\x04", Compression::kZip},
    {"PK\x05\x06", Compression::kZip},
};

// A name that begins with 'a' is taken to carry its own article: "is a zip archive", but "is
// xz-compressed". A new entry whose name starts with that letter would get the wrong wording.
struct Unpacker {
  Compression compression;
  const char* name;
  const char* command;
};

constexpr Unpacker kUnpackers[] = {
    {Compression::kZstd, "zstd", "zstd -dc FILE | korvin-table"},
    {Compression::kXz, "xz", "xz -dc FILE | korvin-table"},
    {Compression::kBzip2, "bzip2", "bzip2 -dc FILE | korvin-table"},
    {Compression::kZip, "a zip archive", "unzip -p FILE | korvin-table"},
};

constexpr std::size_t kChunk = std::size_t{1} << 16;

// A send may take only part of the data, so the rest is offered again. MSG_NOSIGNAL turns a closed
// reading end into an error return; without it SIGPIPE would end the process.
bool send_all(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

Compression detect_compression(std::string_view start) {
  for (const Magic& magic : kMagics) {
    // substr stops at the end of start, so an input shorter than the mark compares unequal and is
    // not read past its end.
    if (start.substr(0, magic.bytes.size()) != magic.bytes) continue;
    // "BZh" alone could begin a header line; bzip2 follows it with the block
    // size, a digit 1 to 9.
    if (magic.compression == Compression::kBzip2 &&
        (start.size() < 4 || start[3] < '1' || start[3] > '9')) {
      continue;
    }
    return magic.compression;
  }
  return Compression::kNone;
}

std::string compression_refusal(Compression compression) {
  for (const Unpacker& u : kUnpackers) {
    if (u.compression != compression) continue;
    const std::string name = u.name;
    const std::string what = name.front() == 'a' ? "is " + name : "is " + name + "-compressed";
    return "the input " + what + "; korvin-table reads gzip itself, but this must be unpacked " +
           "first, e.g. " + u.command;
  }
  // gzip and kNone have no entry above and give an empty message.
  return {};
}

GzipInput::GzipInput(int fd, std::string already_read) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    error_ = std::string("cannot start decompressing: ") + std::strerror(errno);
    return;
  }
  read_fd_ = pair[0];
  write_fd_ = pair[1];
  // The thread starts last, once both descriptors are set, because it uses write_fd_ at once. It
  // reads fd but does not close it, so fd must stay open until the thread has ended.
  thread_ = std::thread([this, fd, start = std::move(already_read)]() mutable {
    inflate_all(fd, std::move(start));
    ::close(write_fd_);
  });
}

std::string GzipInput::finish() {
  // Called before the reader has reached the end, this join could wait forever on a thread blocked
  // in a full socket.
  if (thread_.joinable()) thread_.join();
  return error_;
}

GzipInput::~GzipInput() {
  if (read_fd_ >= 0) {
    // The inflating thread may be blocked in send: shutting the reading end
    // down makes that send fail at once.
    ::shutdown(read_fd_, SHUT_RDWR);
  }
  if (thread_.joinable()) thread_.join();
  if (read_fd_ >= 0) ::close(read_fd_);
}

void GzipInput::inflate_all(int fd, std::string already_read) {
  z_stream z{};
  // 16 + MAX_WBITS: a gzip header and trailer, checked.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
    error_ = "cannot start decompressing the gzip input";
    return;
  }
  std::vector<unsigned char> in(kChunk);
  std::vector<unsigned char> out(kChunk);
  std::string_view pending = already_read;
  bool input_end = false;
  bool member_open = false;  // inside a member that has not ended yet
  bool any_member = false;
  for (;;) {
    // New input is taken only when zlib has used up the old, since refilling overwrites the buffer
    // that next_in points into.
    if (z.avail_in == 0) {
      if (!pending.empty()) {
        const std::size_t n = std::min(pending.size(), in.size());
        std::memcpy(in.data(), pending.data(), n);
        pending.remove_prefix(n);
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
      } else if (!input_end) {
        ssize_t n;
        do {
          n = ::read(fd, in.data(), in.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
          error_ = std::string("cannot read the gzip input: ") + std::strerror(errno);
          break;
        }
        input_end = n == 0;
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
      }
      if (z.avail_in == 0) {
        // The end is right only between members and after at least one, so an empty input counts
        // as cut off too.
        if (member_open || !any_member) error_ = "the gzip input is cut off before its end";
        break;
      }
    }
    if (!member_open && z.next_in[0] != 0x1F) {
      // After a whole member, only another member may follow.
      error_ = "the gzip input has bytes after its end that are not gzip data";
      break;
    }
    member_open = true;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    // Z_BUF_ERROR only says that this call could make no progress; it is not damage.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      error_ = std::string("the gzip input is damaged (") + (z.msg ? z.msg : "bad data") + ")";
      break;
    }
    // A failed send means the reader has gone, so the loop ends without setting error_. Sending
    // comes before the end-of-member test so that a member's last bytes go out too.
    if (!send_all(write_fd_, out.data(), out.size() - z.avail_out)) break;
    if (rc == Z_STREAM_END) {
      any_member = true;
      member_open = false;
      // The reset keeps next_in and avail_in, so a member that begins in the middle of the chunk
      // is read from there.
      inflateReset(&z);
    }
  }
  inflateEnd(&z);
}

}  // namespace korvin
