// The floor under korvin-table's speed on one core: a program that only reads
// the fields korvin-table reads and writes as many numbers as it writes, with
// the standard library's own number conversions and no equation at all.
//
//   table_floor FILE > /dev/null
//
// Like korvin-table it reads blocks of 256 KiB, skips a header line, reads
// beta, D, Re and the measured Cd (3 or 4 comma-separated fields) to the
// nearest single and the nearest double, and writes per row what
// korvin-table's CSV holds: the 4 inputs (their texts as read, which costs
// less than any number writer), 3 + 3 singles (Cds, residuals),
// 2 + 1 doubles (ISO Cd, residual, uncertainty), 2 status codes and 4 empty
// limits fields; without a measured Cd the residuals are empty. The values
// written are cheap stand-ins of the same magnitudes (so of about the same
// number of digits). `table_jobs_bench` and bench/table/compare_table.sh time
// it beside korvin-table.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kBlock = 256 * 1024;

struct Field {
  std::string_view text;
  float single = 0;
  double nearest = 0;
};

bool read_field(std::string_view text, Field& f) {
  const char* const end = text.data() + text.size();
  f.text = text;
  return std::from_chars(text.data(), end, f.single).ptr == end &&
         std::from_chars(text.data(), end, f.nearest).ptr == end;
}

template <class T>
char* put(char* p, T v) {
  return std::to_chars(p, p + 32, v).ptr;
}

// One output row for one input line; false for a line that is not 3 or 4
// numbers (a header).
bool write_row(std::string_view line, std::string& out) {
  Field f[4];
  int count = 0;
  while (count < 4) {
    const std::size_t comma = line.find(',');
    if (!read_field(line.substr(0, comma), f[count])) return false;
    ++count;
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  if (count < 3) return false;
  const bool measured = count == 4;
  char buf[512];
  char* p = buf;
  for (int i = 0; i < 4; ++i) {
    if (i < count) p = std::copy(f[i].text.begin(), f[i].text.end(), p);
    *p++ = ',';
  }
  const float cd[3] = {0.59f + 0.01f * f[0].single, 0.6f - 0.001f * f[1].single,
                       0.6f + 1e-9f * f[2].single};
  for (const float c : cd) {
    p = put(p, c);
    *p++ = ',';
  }
  const double cd_iso = 0.59 + 0.01 * f[0].nearest + 1e-9 * f[2].nearest;
  p = put(p, cd_iso);
  *p++ = ',';
  for (const float c : cd) {
    if (measured) p = put(p, (f[3].single - c) * 100 / f[3].single);
    *p++ = ',';
  }
  if (measured) p = put(p, (f[3].nearest - cd_iso) * 100 / f[3].nearest);
  *p++ = ',';
  for (int i = 0; i < 2; ++i) {
    p = put(p, 0);
    *p++ = ',';
  }
  std::memcpy(p, ",,,,", 4);
  p += 4;
  p = put(p, 0.5 + 0.001 * static_cast<int>(f[1].nearest));
  *p++ = '\n';
  out.append(buf, static_cast<std::size_t>(p - buf));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int fd = argc > 1 ? open(argv[1], O_RDONLY) : 0;
  if (fd < 0) {
    std::perror(argv[1]);
    return 2;
  }
  std::string text, out;
  std::size_t rows = 0;
  for (;;) {
    const std::size_t old = text.size();
    text.resize(old + kBlock);
    const ssize_t n = read(fd, text.data() + old, kBlock);
    text.resize(old + static_cast<std::size_t>(n > 0 ? n : 0));
    const bool end = n <= 0;
    std::size_t pos = 0;
    for (;;) {
      const std::size_t lf = text.find('\n', pos);
      if (lf == std::string::npos && !(end && pos < text.size())) break;
      std::size_t stop = lf == std::string::npos ? text.size() : lf;
      const std::size_t next = lf == std::string::npos ? text.size() : lf + 1;
      if (stop > pos && text[stop - 1] == '\r') --stop;
      if (write_row(std::string_view(text).substr(pos, stop - pos), out)) ++rows;
      pos = next;
    }
    text.erase(0, pos);
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return 2;
    out.clear();
    if (end) break;
  }
  std::fprintf(stderr, "%zu rows\n", rows);
  return 0;
}
