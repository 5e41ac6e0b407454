// Any single-precision bit pattern through format_field with each of the five
// masks of the screen. Whether a value fits is decided here from its exact
// value (a float is exact in long double), not from the formatter's decimal
// digits: a value fits a fixed mask when, rounded to the mask's places, it
// stays below 10^p (10^(p-1) when negative, the sign taking a position).
// Every text that shows a number must read back to within half a unit of its
// last digit (the formatter rounds to 16 digits first, which adds at most
// 5e-16 of the value).

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "screen/format_field.h"

namespace korvin {

namespace {

struct Mask {
  const char* text;
  int p;
  int f;
  bool exponent;
};

constexpr Mask kMasks[] = {
    {"##.####", 2, 4, false},  {"###.####", 3, 4, false}, {"##.##^^^^", 2, 2, true},
    {"##.#####", 2, 5, false}, {"###.##", 3, 2, false},
};

// Four bytes are the bit pattern (little-endian). A fifth steers the pattern
// into a class that random bits seldom reach: 1 zero or subnormal, 2 infinite
// or NaN, 3 the largest binade (up to the largest finite value), 4 a binade
// from 2^-27 to 2^24, where the masks change form.
float decode(const std::uint8_t* data, std::size_t size) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4 && i < size; ++i) bits |= std::uint32_t{data[i]} << (8 * i);
  if (size > 4) {
    const unsigned how = data[4] % 5;
    const unsigned arg = data[4] / 5;
    const std::uint32_t exponents[] = {0, 0, 255, 254, 100 + arg};
    if (how != 0) bits = (bits & ~(0xFFu << 23)) | (exponents[how] << 23);
  }
  return std::bit_cast<float>(bits);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Exact up to 10^27, and within a few units of the last place beyond.
long double power10(int n) {
  long double power = 1;
  for (int i = 0; i < (n < 0 ? -n : n); ++i) power *= 10;
  return n < 0 ? 1 / power : power;
}

// The digits of text[from, to) as an integer (exact: never more than 13 here).
long double digits_value(std::string_view text, std::size_t from, std::size_t to) {
  long double n = 0;
  for (std::size_t i = from; i < to; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

// [-]digits.f-digits from text[from] to its end, with no leading zero beyond a
// single 0 before the point. Gives the number of integer digits and checks the
// value against x (exact, non-negative).
int check_full(std::string_view text, std::size_t from, int f, bool negative, long double x) {
  std::size_t i = from;
  FUZZ_CHECK((i < text.size() && text[i] == '-') == negative, "sign of \"%s\"", text.data());
  if (negative) ++i;
  const std::size_t integer = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  const int integer_digits = static_cast<int>(i - integer);
  FUZZ_CHECK(integer_digits >= 1, "no digit before the point in \"%s\"", text.data());
  FUZZ_CHECK(integer_digits == 1 || text[integer] != '0', "leading zero in \"%s\"", text.data());
  FUZZ_CHECK(i < text.size() && text[i] == '.', "no point in \"%s\"", text.data());
  const std::size_t point = i++;
  while (i < text.size() && is_digit(text[i])) ++i;
  FUZZ_CHECK(i == text.size() && static_cast<int>(i - point - 1) == f, "\"%s\" has not %d places",
             text.data(), f);
  // Both sides in units of the last place; x * 10^f is exact for every x that
  // gets this form (below 2^40).
  const long double shown =
      digits_value(text, integer, point) * power10(f) + digits_value(text, point + 1, text.size());
  const long double scaled = x * power10(f);
  FUZZ_CHECK(std::fabs(shown - scaled) <= 0.5L + 1e-15L * scaled,
             "\"%s\" for %.20Lg is off by more than half a unit", text.data(), x);
  // A value halfway between two texts has at most 10 digits, so the first
  // rounding leaves it alone, and the second goes away from zero.
  FUZZ_CHECK(shown - scaled != -0.5L, "\"%s\" rounds the tie %.20Lg down", text.data(), x);
  return integer_digits;
}

// A sign position ("-" or blank), p - 1 digits, ".", f digits, "E", the
// exponent's sign and two digits; the mantissa's first digit is 0 only for zero.
void check_exponent(std::string_view text, std::size_t from, int p, int f, bool negative,
                    long double x) {
  const std::size_t m = static_cast<std::size_t>(p - 1);
  const std::size_t point = from + 1 + m;
  const std::size_t e = point + 1 + static_cast<std::size_t>(f);
  FUZZ_CHECK(text.size() == e + 4, "\"%s\" is not %zu long", text.data(), e + 4);
  FUZZ_CHECK(text[from] == (negative ? '-' : ' '), "sign of \"%s\"", text.data());
  for (std::size_t i = from + 1; i < e; ++i) {
    FUZZ_CHECK(i == point ? text[i] == '.' : is_digit(text[i]), "mantissa of \"%s\"", text.data());
  }
  FUZZ_CHECK(text[e] == 'E' && (text[e + 1] == '+' || text[e + 1] == '-') &&
                 is_digit(text[e + 2]) && is_digit(text[e + 3]),
             "exponent of \"%s\"", text.data());
  const long double mantissa =
      digits_value(text, from + 1, point) * power10(f) + digits_value(text, point + 1, e);
  const int exponent =
      (text[e + 1] == '-' ? -1 : 1) * (10 * (text[e + 2] - '0') + text[e + 3] - '0');
  if (x == 0) {
    FUZZ_CHECK(mantissa == 0 && exponent == 0, "zero gave \"%s\"", text.data());
    return;
  }
  FUZZ_CHECK(text[from + 1] != '0', "\"%s\" is not normalised", text.data());
  const long double scaled = x * power10(f - exponent);
  FUZZ_CHECK(std::fabs(mantissa - scaled) <= 0.5L + 1e-15L * scaled,
             "\"%s\" for %.20Lg is off by more than half a unit", text.data(), x);
}

void check_fixed(const Mask& mask, const std::string& text, bool negative, long double x) {
  const int s = negative ? 1 : 0;
  // In units of the last place: the value fits while it rounds (half up) to
  // below 10^(p - s), and is written in full after "%" while it rounds to
  // below 10^(p + 4 - s). Neither limit is ever a float; the margin covers
  // the formatter's first rounding to 16 digits.
  const long double scaled = x * power10(mask.f);
  const long double fit_limit = power10(mask.p - s + mask.f) - 0.5L;
  const long double full_limit = power10(mask.p + 4 - s + mask.f) - 0.5L;
  const auto below = [&](long double limit) { return scaled < limit - 1e-15L * limit; };
  const auto above = [&](long double limit) { return scaled >= limit + 1e-15L * limit; };

  if (below(fit_limit)) {
    const std::size_t width = static_cast<std::size_t>(mask.p + 1 + mask.f);
    FUZZ_CHECK(text.size() == width, "%.20Lg fits %s, yet \"%s\"", x, mask.text, text.c_str());
    FUZZ_CHECK(text[mask.p] == '.', "point out of place in \"%s\"", text.c_str());
    const std::size_t first = text.find_first_not_of(' ');
    check_full(text, first, mask.f, negative, x);
  } else if (above(fit_limit)) {
    FUZZ_CHECK(text[0] == '%', "%.20Lg does not fit %s, yet \"%s\"", x, mask.text, text.c_str());
    if (below(full_limit)) {
      const int digits = check_full(text, 1, mask.f, negative, x);
      FUZZ_CHECK(digits + s > mask.p && digits + s <= mask.p + 4, "\"%s\" is too wide",
                 text.c_str());
    } else if (above(full_limit)) {
      check_exponent(text, 1, mask.p, mask.f, negative, x);
    }
  }
}

void check(const Mask& mask, float value) {
  const std::string text = format_field(mask.text, value);
  FUZZ_CHECK(!text.empty(), "empty text");
  for (const char c : text) {
    FUZZ_CHECK(c >= 0x20 && c <= 0x7E, "byte %d is not printable ASCII", c);
  }
  if (!std::isfinite(value)) {
    FUZZ_CHECK(text[0] == '%', "a value that is no number gave \"%s\"", text.c_str());
    return;
  }
  const bool negative = value < 0.0f;  // a negative zero is no negative value
  const long double x = std::fabs(static_cast<long double>(value));
  if (mask.exponent) {
    check_exponent(text, 0, mask.p, mask.f, negative, x);
    FUZZ_CHECK(text[mask.p] == '.', "point out of place in \"%s\"", text.c_str());
  } else {
    check_fixed(mask, text, negative, x);
  }
}

}  // namespace

}  // namespace korvin

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvin;
  const float value = decode(data, size);
  for (const Mask& mask : kMasks) check(mask, value);
  return 0;
}
