// A manual check, too long for the test suite (minutes on one core): the
// text of every finite single, as put_shortest writes it, against
// std::to_chars. Prints the first difference and exits 1, or the count.
//   build/bench/table/shortest_float_check

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "table/write/shortest_float.h"

int main() {
  std::uint64_t checked = 0;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; ++bits) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (!std::isfinite(v)) continue;
    char ours[korvin::kShortestRoom];
    char theirs[64];
    const char* const ours_end = korvin::put_shortest(ours, v);
    const char* const theirs_end = std::to_chars(theirs, theirs + sizeof theirs, v).ptr;
    const auto length = static_cast<std::size_t>(ours_end - ours);
    if (length != static_cast<std::size_t>(theirs_end - theirs) ||
        std::memcmp(ours, theirs, length) != 0) {
      std::printf("bits %08llx: %.*s, to_chars %.*s\n", static_cast<unsigned long long>(bits),
                  static_cast<int>(length), ours, static_cast<int>(theirs_end - theirs), theirs);
      return 1;
    }
    ++checked;
  }
  std::printf("%llu singles: the same text\n", static_cast<unsigned long long>(checked));
  return 0;
}
