#pragma once
// The shortest text of a double that reads back to the same double, exactly
// as std::to_chars(first, last, value) writes it (fixed or scientific,
// whichever is shorter, fixed on a tie; of the shortest, the nearest):
//   0.1 + 0.2 -> "0.30000000000000004"   2e5 -> "2e+05"   -0.0 -> "-0"
// The general algorithm behind to_chars is most of the cost of writing a row's
// doubles; for magnitudes from 1e-4 to 1e15 (Cds, residuals in percent) the
// digits come here from one exact 128-bit product instead.

#include <cstddef>

// The longest text it writes: "-2.2250738585072014e-308".
inline constexpr std::size_t kMaxShortestDoubleLength = 24;

// Writes the text of v at p, which has room for kMaxShortestDoubleLength
// characters, and returns the end of the text.
char* put_shortest(char* p, double v);
