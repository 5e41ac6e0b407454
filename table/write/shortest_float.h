#pragma once
// The shortest text of a single (double) that reads back to the same single
// (double), exactly as std::to_chars(first, last, value) writes it (fixed or
// scientific, whichever is shorter, fixed on a tie):
//   0.35f -> "0.35"   2e5f -> "2e+05"   4395060.0f -> "4395060"   -0.0f -> "-0"
//   0.6013562559547233 -> "0.6013562559547233"   1e100 -> "1e+100"
// The digits come from Dragonbox, which finds them in a fraction of the time
// of to_chars' own search; the layout is this file's. Where the digits are
// known already (an input field typed as a short decimal, a figure rounded
// to a few decimals), put_shortest_decimal lays them out the same way without
// any search.

#include <cstddef>
#include <cstdint>

namespace korvin {

// The longest texts they write: "-1.17549435e-38", "-2.2250738585072014e-308".
inline constexpr std::size_t kMaxShortestFloatLength = 15;
inline constexpr std::size_t kMaxShortestDoubleLength = 24;
// The room they need at p: they write in pieces of fixed size, which may
// overwrite bytes after the end of the text.
inline constexpr std::size_t kShortestRoom = 40;

// Writes the text of v at p, which has room for kShortestRoom characters, and
// returns the end of the text. Infinities and NaNs are not numbers of the
// output: the caller writes none.
char* put_shortest(char* p, float v);
char* put_shortest(char* p, double v);

// The same text from digits * 10^exponent that are known to be the shortest
// decimal of a single below 2^24 in magnitude: digits from 1 to 999999999
// without trailing zeros. A decimal of at most 6 significant digits is the
// shortest decimal of the normal single nearest to it.
char* put_shortest_decimal(char* p, bool negative, std::uint32_t digits, int exponent);

// The text of the double std::round(v * 10000) / 10000, for a figure given to
// four decimals: its shortest digits are those whole ten-thousandths, so it
// is written from them without a search.
//   0.55 -> "0.55"   0.63912 -> "0.6391"   1.5 -> "1.5"   0 -> "0"
char* put_ten_thousandths(char* p, double v);
// The same from units = std::round(v * 10000), a finite double.
char* put_ten_thousandth_units(char* p, double units);

// The text of units / 10000 for kFewestPlacesBelowOne <= units < 10000,
// most uncertainties: "0." and four places without the zeros after the
// last digit, which is that double's shortest text (below 10, 0.0009 is
// written 9e-04).
inline constexpr std::uint32_t kFewestPlacesBelowOne = 10;
char* put_places_below_one(char* p, std::uint32_t units);

// Those whole ten-thousandths as put_shortest_decimal takes them; false where
// they are none of 1 to 999999999 (zero, a negative figure, a huge one).
bool ten_thousandths_digits(double v, std::uint32_t& digits, int& exponent);
// The same from units = std::round(v * 10000).
bool ten_thousandths_digits_of_units(double units, std::uint32_t& digits, int& exponent);

}  // namespace korvin
