/*
 * Finds a terminal's compiled terminfo file, blanks the two string capabilities that switch to and
 * from the alternate screen, and spells the result as hexadecimal text. The three public functions
 * form a chain: the bytes from the lookup go into the edit, and the edited copy goes into the
 * encoder. They share no state, and the environment is read afresh on each lookup. Failures come
 * back as an enum value or nullopt.
 */
#include "curses/terminfo_entry.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace korvin {

namespace {

// The header of a compiled entry: six little-endian 16-bit counts.
constexpr int kMagicLegacy = 0432;     // 16-bit numbers
constexpr int kMagicExtended = 01036;  // 32-bit numbers
constexpr int kEnterCaMode = 28;       // index of smcup among the string capabilities
constexpr int kExitCaMode = 40;        // index of rmcup

// The caller must ensure that at + 1 is inside bytes. Going through unsigned char stops a byte
// above 127 from sign-extending into the high half: 1A 01 gives 0x011A, which is octal 0432, and
// FF FF gives -1.
int read_short(const std::string& bytes, std::size_t at) {
  const auto lo = static_cast<unsigned char>(bytes[at]);
  const auto hi = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

// Order matters, since the first directory holding the file wins; repeated directories only cost
// another failed open.
std::vector<std::string> search_directories() {
  std::vector<std::string> dirs;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0') {
    dirs.emplace_back(own);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    dirs.push_back(std::string(home) + "/.terminfo");
  }
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr && *list != '\0') {
    std::stringstream in(list);
    std::string dir;
    while (std::getline(in, dir, ':')) {
      // An empty element stands for the system directories at that position: "/a::/b" searches /a,
      // the system three, /b, then the system three again.
      if (dir.empty()) {
        dirs.insert(dirs.end(), system.begin(), system.end());
      } else {
        dirs.push_back(dir);
      }
    }
  }
  dirs.insert(dirs.end(), system.begin(), system.end());
  return dirs;
}

// At most one byte past the limit is read, so that a larger file is told
// apart without reading it all.
TerminfoRead read_file(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return TerminfoRead::kAbsent;
  std::string read(kMaxTerminfoBytes + 1, '\0');
  in.read(read.data(), static_cast<std::streamsize>(read.size()));
  const auto count = static_cast<std::size_t>(in.gcount());
  if (count > kMaxTerminfoBytes) return TerminfoRead::kTooLarge;
  read.resize(count);
  bytes = std::move(read);
  return TerminfoRead::kRead;
}

}  // namespace

TerminfoRead read_compiled_terminfo(const std::string& term, std::string& compiled) {
  compiled.clear();
  // A slash would let the name lead out of the directories searched.
  if (term.empty() || term.find('/') != std::string::npos) return TerminfoRead::kAbsent;
  static const char* const kHex = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term[0]);
  const std::string letter(1, term[0]);
  // The subdirectory may be named by the first character or by its code in hex: "xterm" is tried
  // under "x", then "78".
  const std::string hex = {kHex[first >> 4], kHex[first & 15]};
  for (const std::string& dir : search_directories()) {
    for (const std::string& sub : {letter, hex}) {
      const TerminfoRead read = read_file(dir + "/" + sub + "/" + term, compiled);
      // A file that is too large also ends the search, so a later directory cannot supply a
      // different description.
      if (read != TerminfoRead::kAbsent) return read;
    }
  }
  return TerminfoRead::kAbsent;
}

std::optional<std::string> without_alternate_screen(std::string compiled) {
  constexpr std::size_t kHeader = 12;
  if (compiled.size() < kHeader) return std::nullopt;
  const int magic = read_short(compiled, 0);
  if (magic != kMagicLegacy && magic != kMagicExtended) return std::nullopt;
  const int name_size = read_short(compiled, 2);
  const int bool_count = read_short(compiled, 4);
  const int number_count = read_short(compiled, 6);
  const int string_count = read_short(compiled, 8);
  if (name_size < 0 || bool_count < 0 || number_count < 0 || string_count < 0) {
    return std::nullopt;
  }
  // With 5 name bytes and 2 booleans this is 12 + 7 = 19, padded to 20 below.
  std::size_t offsets = kHeader + static_cast<std::size_t>(name_size + bool_count);
  if (offsets % 2 != 0) ++offsets;  // numbers start on an even byte
  offsets += static_cast<std::size_t>(number_count) * (magic == kMagicExtended ? 4 : 2);
  for (const int index : {kEnterCaMode, kExitCaMode}) {
    // A table too short to reach this index already lacks the capability.
    if (index >= string_count) continue;
    // String offsets take 2 bytes under either magic; only the numbers widen to 4.
    const std::size_t at = offsets + static_cast<std::size_t>(index) * 2;
    if (at + 2 > compiled.size()) return std::nullopt;
    compiled[at] = static_cast<char>(0xFF);  // -1: capability absent
    compiled[at + 1] = static_cast<char>(0xFF);
  }
  return compiled;
}

std::string terminfo_hex(const std::string& compiled) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out = "hex:";
  out.reserve(4 + compiled.size() * 2);
  for (const char c : compiled) {
    const auto byte = static_cast<unsigned char>(c);
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

}  // namespace korvin
