#pragma once
// The entries of the soak test: random key streams from a fixed seed, of
// every kind a user might type (good and out-of-range values, garbage, very
// long lines, quotation marks and commas, editing keys, C and H). Never q or
// Q at the start of an entry, Ctrl-C or Ctrl-Break: they end the process.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace korvin {

// A fixed seed makes every failure reproducible; mt19937's output is the same
// everywhere, and only plain arithmetic is done on it.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  double between(double lo, double hi) { return lo + (hi - lo) * (engine_() / 4294967296.0); }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

 private:
  std::mt19937 engine_;
};

// Characters the line editor puts into the line (never q or Q), and a pool of
// letters and digits (neither).
extern const std::string kTypeable;
inline constexpr std::string_view kAlnum =
    "0123456789abcdefghijklmnoprstuvwxyzABCDEFGHIJKLMNOPRSTUVWXYZ.-";

// The keys of one entry, Enter last.
std::vector<Key> next_entry(Random& random);
// A B, D, R or M command with a value in or near the equations' range.
std::string good_entry(Random& random);
std::string random_text(Random& random, int length, std::string_view pool);
// A key that edits the line or is refused, never Enter, Ctrl-C or Ctrl-Break.
Key editing_key(Random& random);

}  // namespace korvin
