// Compressed input: told by its magic bytes, gzip inflated through a socket
// that reads like the plain file.

#include "table/read/compressed_input.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>

namespace korvin {
namespace {

// text compressed as one gzip member, by zlib.
std::string gzip(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A file holding bytes, open for reading.
struct TempFile {
  explicit TempFile(const std::string& bytes) {
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    file = f;
  }
  ~TempFile() { std::fclose(file); }
  int fd() const { return fileno(file); }
  FILE* file;
};

std::string read_all(int fd) {
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

// Some megabytes of rows, so that both the socket's buffer and zlib's
// chunks fill many times over.
std::string many_rows() {
  std::string text = "beta,diameter,reynolds\n";
  for (int i = 0; i < 200000; ++i) text += "0." + std::to_string(2000 + i % 5000) + ",4.026,2e5\n";
  return text;
}

TEST(DetectCompression, ByMagicBytes) {
  struct Case {
    std::string start;
    Compression compression;
    const char* why;
  };
  const Case cases[] = {
      {"\x1F\x8B\x08\x00", Compression::kGzip, "gzip"},
      {"\x28\xB5\x2F\xFD\x24", Compression::kZstd, "zstd"},
      {std::string("\xFD"
                   "7zXZ\0\0",
                   7),
       Compression::kXz, "xz"},
      {"BZh91AY&SY", Compression::kBzip2, "bzip2"},
      {"BZh,d,re", Compression::kNone, "a header that starts like bzip2"},
      {"PK\x03\x04\x14", Compression::kZip, "zip"},
      {"beta,diameter", Compression::kNone, "text"},
      {"\x1F", Compression::kNone, "the first byte of gzip alone"},
      {"", Compression::kNone, "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(detect_compression(c.start), c.compression);
  }
}

TEST(CompressionRefusal, NamesTheFormatAndTheCommand) {
  EXPECT_EQ(compression_refusal(Compression::kZstd),
            "the input is zstd-compressed; korvin-table reads gzip itself, but this must be "
            "unpacked first, e.g. zstd -dc FILE | korvin-table");
  EXPECT_EQ(compression_refusal(Compression::kZip),
            "the input is a zip archive; korvin-table reads gzip itself, but this must be "
            "unpacked first, e.g. unzip -p FILE | korvin-table");
  EXPECT_NE(compression_refusal(Compression::kXz).find("xz -dc FILE"), std::string::npos);
  EXPECT_NE(compression_refusal(Compression::kBzip2).find("bzip2 -dc FILE"), std::string::npos);
}

TEST(GzipInput, InflatesWhatWasReadFirstAndTheRest) {
  const std::string text = many_rows();
  const std::string packed = gzip(text);
  for (const std::size_t already : {std::size_t{0}, std::size_t{2}, packed.size() / 2}) {
    SCOPED_TRACE(already);
    TempFile file(packed.substr(already));
    GzipInput input(file.fd(), packed.substr(0, already));
    ASSERT_GE(input.read_fd(), 0);
    EXPECT_EQ(read_all(input.read_fd()), text);
    EXPECT_EQ(input.finish(), "");
  }
}

// gzip -c a b > c and bgzip write one member after another.
TEST(GzipInput, ReadsEveryMember) {
  const std::string a = "beta,diameter,reynolds\n0.35,4,2e5\n";
  const std::string b = "0.5,4,1e6\n";
  TempFile file(gzip(a) + gzip(b));
  GzipInput input(file.fd(), "");
  EXPECT_EQ(read_all(input.read_fd()), a + b);
  EXPECT_EQ(input.finish(), "");
}

TEST(GzipInput, SaysWhatIsWrongWithADamagedStream) {
  const std::string text = many_rows();
  const std::string packed = gzip(text);
  std::string damaged = packed;
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  damaged[damaged.size() / 2 + 1] = static_cast<char>(damaged[damaged.size() / 2 + 1] ^ 0x55);
  struct Case {
    std::string bytes;
    std::string error_start;
    bool start_kept;  // what came out is the start of the text
    const char* why;
  };
  // Changed bytes may inflate to other text before the check finds them:
  // only the error tells, and the run must fail on it.
  const Case cases[] = {
      {packed.substr(0, packed.size() / 2), "the gzip input is cut off before its end", true,
       "cut"},
      {packed.substr(0, packed.size() - 4), "the gzip input is cut off before its end", true,
       "its length missing"},
      {damaged, "the gzip input is damaged (", false, "bytes changed"},
      {packed + "tail", "the gzip input has bytes after its end that are not gzip data", true,
       "trailing text"},
      {"\x1F\x8B", "the gzip input is cut off before its end", true, "a header alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFile file(c.bytes);
    GzipInput input(file.fd(), "");
    const std::string got = read_all(input.read_fd());
    if (c.start_kept) {
      EXPECT_LE(got.size(), text.size());
      EXPECT_TRUE(got == text.substr(0, got.size())) << "what comes out is the start of the text";
    }
    const std::string error = input.finish();
    EXPECT_EQ(error.substr(0, c.error_start.size()), c.error_start) << error;
  }
}

// A reader that stops early (a write error, an early stop) must not leave
// the thread blocked on a full socket.
TEST(GzipInput, StopsWhenDestroyedUnread) {
  TempFile file(gzip(many_rows()));
  GzipInput input(file.fd(), "");
  char buf[100];
  ASSERT_EQ(::read(input.read_fd(), buf, sizeof buf), static_cast<ssize_t>(sizeof buf));
}

}  // namespace
}  // namespace korvin
