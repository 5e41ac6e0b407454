#include "table/write/shortest_float.h"

// Under the sanitizers GCC no longer sees that Dragonbox sets its result on
// every path, and says so from inside the library.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <dragonbox/dragonbox.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace korvin {
namespace {

struct DigitPairs {
  char text[200];
};

constexpr DigitPairs make_digit_pairs() {
  DigitPairs d{};
  for (int i = 0; i < 100; ++i) {
    d.text[2 * i] = static_cast<char>('0' + i / 10);
    d.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return d;
}

constexpr DigitPairs kDigitPairs = make_digit_pairs();

constexpr std::uint64_t kPowersOfTen[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000,
                                          100000000000,
                                          1000000000000,
                                          10000000000000,
                                          100000000000000,
                                          1000000000000000,
                                          10000000000000000,
                                          100000000000000000,
                                          1000000000000000000};

// The number of decimal digits of 0 < n < 10^18: log10 from the bit width
// (1233 / 4096 is just above log10 2), then one correction.
int count_digits(std::uint64_t n) {
  const int t = (std::bit_width(n) * 1233) >> 12;
  return t + 1 - (n < kPowersOfTen[t] ? 1 : 0);
}

void put_pair(char* p, std::uint32_t n) { std::memcpy(p, kDigitPairs.text + 2 * n, 2); }

void put_word(char* p, std::uint64_t w) { std::memcpy(p, &w, 8); }

static_assert(std::endian::native == std::endian::little, "digit words are laid out little-endian");

std::uint64_t pair_bits(std::uint32_t n) {
  std::uint16_t v;
  std::memcpy(&v, kDigitPairs.text + 2 * n, 2);
  return v;
}

// The 8 digits of n < 10^8 as the bytes of one word, first digit lowest: four
// pairs from the table, which, loaded from memory that is never written,
// leave no store to wait for.
std::uint64_t digit_word(std::uint32_t n) {
  const std::uint32_t high = n / 10000;
  const std::uint32_t low = n % 10000;
  return pair_bits(high / 100) | pair_bits(high % 100) << 16 | pair_bits(low / 100) << 32 |
         pair_bits(low % 100) << 48;
}

// 2^57 / 10^(n-1) rounded up, for n of 1 to 9 digits.
constexpr auto kFirstDigitScale = [] {
  std::array<std::uint64_t, 10> scale{};
  for (int n = 1; n <= 9; ++n) {
    const std::uint64_t unit = kPowersOfTen[n - 1];
    scale[n] = ((std::uint64_t{1} << 57) + unit - 1) / unit;
  }
  return scale;
}();

// The digits of a significand left-aligned in width places (9: all a single
// needs, 17: all a double needs), zeros after them: the first digit alone,
// the others in words of 8. Built in registers and stored whole, so that no
// text is read back from memory while it is being laid out.
template <int width>
struct Digits {
  static_assert(width == 9 || width == 17);
  char first;
  std::uint64_t words[width / 8];
};

template <int width>
Digits<width> left_aligned_digits(std::uint64_t digits, int n) {
  Digits<width> d;
  if constexpr (width == 17) {
    const std::uint64_t scaled = digits * kPowersOfTen[17 - n];
    constexpr std::uint64_t kFirstUnit = kPowersOfTen[16];
    d.first = static_cast<char>('0' + scaled / kFirstUnit);
    const std::uint64_t rest = scaled % kFirstUnit;
    d.words[0] = digit_word(static_cast<std::uint32_t>(rest / 100000000));
    d.words[1] = digit_word(static_cast<std::uint32_t>(rest % 100000000));
  } else {
    // Fixed point: digits / 10^(n-1) with 57 bits of fraction, the first
    // digit above them; each multiplication of the fraction by 100 lifts the
    // next pair above them. One multiplication per pair, no divisions: the
    // chain of divisions and remainders was the cost of a single's text.
    // Rounding the scale up errs by less than digits / 2^57 < 10^-8 of the
    // first digit, too little to reach the ninth digit; past the last digit
    // the pairs are zeros.
    constexpr int kFractionBits = 57;
    constexpr std::uint64_t kFraction = (std::uint64_t{1} << kFractionBits) - 1;
    std::uint64_t t = digits * kFirstDigitScale[n];
    d.first = static_cast<char>('0' + (t >> kFractionBits));
    std::uint64_t word = 0;
    for (int i = 0; i < 4; ++i) {
      t = (t & kFraction) * 100;
      word |= pair_bits(static_cast<std::uint32_t>(t >> kFractionBits)) << (16 * i);
    }
    d.words[0] = word;
  }
  return d;
}

// The digits from the second on, stored at p.
template <int width>
void put_rest(char* p, const Digits<width>& d) {
  put_word(p, d.words[0]);
  if constexpr (width == 17) put_word(p + 8, d.words[1]);
}

constexpr std::uint64_t kZeroWord = 0x3030303030303030ull;

// d.ddde-xx, the exponent of two digits or three.
template <int width>
char* put_scientific(char* p, const Digits<width>& d, int n, int e) {
  p[0] = d.first;
  p[1] = '.';
  put_rest(p + 2, d);
  char* q = p + (n > 1 ? n + 1 : 1);
  *q++ = 'e';
  *q++ = e < 0 ? '-' : '+';
  const int e_abs = e < 0 ? -e : e;
  if (e_abs >= 100) *q++ = static_cast<char>('0' + e_abs / 100);
  put_pair(q, static_cast<std::uint32_t>(e_abs % 100));
  return q + 2;
}

// The text of digits * 10^exponent (digits without trailing zeros, fewer
// than 10^width) as to_chars lays it out, or nullptr where that text would
// be a whole number and whole numbers are not exact in these digits: above
// 2^24 (2^53) a single (double) is written with the exact digits of its
// value. Every store has a fixed size, so bytes past the end of the text, up
// to kShortestRoom from p, may be overwritten.
template <int width>
char* put_text(char* p, std::uint64_t digits, int exponent, bool whole_is_exact) {
  const int n = count_digits(digits);
  const int e = exponent + n - 1;  // the exponent of the first digit
  const Digits<width> d = left_aligned_digits<width>(digits, n);
  // Fixed is shorter, or as short, than scientific (n digits, a point where
  // n > 1, and e-xx or e-xxx) where the cases below say so.
  if (e < 0) {
    // 0.000ddd: n + 1 - e characters, so at most 3 zeros after the point
    // (2 for a single digit).
    if (e < (n > 1 ? -4 : -3)) return put_scientific(p, d, n, e);
    std::memcpy(p, "0.000000", 8);
    p[1 - e] = d.first;
    put_rest(p + 2 - e, d);
    return p + n + 1 - e;
  }
  if (e + 1 >= n) {
    // ddd000: e + 1 characters.
    if (e + 1 > n + (n > 1 ? 1 : 0) + (e >= 100 ? 5 : 4)) return put_scientific(p, d, n, e);
    if (!whole_is_exact) return nullptr;
    for (int i = 0; i < 24; i += 8) put_word(p + i, kZeroWord);
    p[0] = d.first;
    put_rest(p + 1, d);
    return p + e + 1;
  }
  // ddd.ddd, never longer than scientific: the digits from the (e + 2)th on
  // go one place to the right, each word shifted by the digits it gave to the
  // whole part.
  const int whole = e + 1;
  p[0] = d.first;
  put_rest(p + 1, d);
  if (whole <= 8) {
    put_word(p + whole + 1, d.words[0] >> (8 * (whole - 1)));
    if constexpr (width == 17) put_word(p + 10, d.words[1]);
  } else if constexpr (width == 17) {
    put_word(p + whole + 1, d.words[1] >> (8 * (whole - 9)));
  }
  p[whole] = '.';
  return p + n + 1;
}

template <int width, class Real>
char* put_real(char* p, Real v, double exact_limit) {
  if (v == 0) {
    if (std::signbit(v)) *p++ = '-';
    *p++ = '0';
    return p;
  }
  const auto decimal = jkj::dragonbox::to_decimal(v);
  char* const start = p;
  // Residuals take either sign as it comes: a branch on it would often be
  // mispredicted.
  *p = '-';
  p += decimal.is_negative ? 1 : 0;
  char* const end =
      put_text<width>(p, decimal.significand, decimal.exponent, std::fabs(v) < exact_limit);
  return end != nullptr ? end : std::to_chars(start, start + kShortestRoom, v).ptr;
}

}  // namespace

char* put_shortest(char* p, float v) { return put_real<9>(p, v, 16777216.0); }

char* put_shortest(char* p, double v) { return put_real<17>(p, v, 9007199254740992.0); }

char* put_shortest_decimal(char* p, bool negative, std::uint32_t digits, int exponent) {
  if (negative) *p++ = '-';
  return put_text<9>(p, digits, exponent, true);
}

bool ten_thousandths_digits(double v, std::uint32_t& digits, int& exponent) {
  return ten_thousandths_digits_of_units(std::round(v * 10000), digits, exponent);
}

bool ten_thousandths_digits_of_units(double units, std::uint32_t& digits, int& exponent) {
  // Up to 9 digits of ten-thousandths; the rest (never a figure of the
  // table) takes the search.
  if (!(units > 0 && units < 1e9)) return false;
  digits = static_cast<std::uint32_t>(units);
  exponent = -4;
  for (; digits % 10 == 0; digits /= 10) ++exponent;
  return true;
}

char* put_places_below_one(char* p, std::uint32_t units) {
  const std::uint64_t text = std::uint64_t{'0'} | std::uint64_t{'.'} << 8 |
                             pair_bits(units / 100) << 16 | pair_bits(units % 100) << 32;
  put_word(p, text);
  // The places up to the last that is not a zero.
  const std::uint64_t places = (text ^ kZeroWord) >> 16 & 0xFFFFFFFF;
  return p + 2 + (std::bit_width(places) + 7) / 8;
}

char* put_ten_thousandths(char* p, double v) {
  return put_ten_thousandth_units(p, std::round(v * 10000));
}

char* put_ten_thousandth_units(char* p, double units) {
  if (units >= kFewestPlacesBelowOne && units < 10000)
    return put_places_below_one(p, static_cast<std::uint32_t>(units));
  std::uint32_t digits = 0;
  int exponent = 0;
  if (!ten_thousandths_digits_of_units(units, digits, exponent))
    return put_shortest(p, units / 10000);
  return put_shortest_decimal(p, false, digits, exponent);
}

}  // namespace korvin
