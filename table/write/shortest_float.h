#pragma once
// The shortest text of a single that reads back to the same single, as
// std::to_chars(first, last, value) writes it (fixed or scientific, whichever
// is shorter, fixed on a tie):
//   0.35f -> "0.35"   2e5f -> "2e+05"   4395060.0f -> "4395060"   -0.0f -> "-0"
// The search for the shortest digits is most of its cost; where the digits
// are known already (an input field typed as a short decimal),
// put_shortest_decimal lays them out the same way without the search.

#include <cstddef>
#include <cstdint>

namespace korvin {

// The longest text it writes: "-1.17549435e-38".
inline constexpr std::size_t kMaxShortestFloatLength = 15;

// Writes the text of v at p, which has room for kMaxShortestFloatLength
// characters, and returns the end of the text.
char* put_shortest(char* p, float v);

// The same text from digits * 10^exponent that are known to be the shortest
// decimal of a single below 2^24 in magnitude: digits from 1 to 999999999
// without trailing zeros. A decimal of at most 6 significant digits is the
// shortest decimal of the normal single nearest to it.
char* put_shortest_decimal(char* p, bool negative, std::uint32_t digits, int exponent);

}  // namespace korvin
