#include "table/write/shortest_float.h"

#include <bit>
#include <charconv>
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

constexpr std::uint64_t kDecimalLimits[] = {
    1,           10,           100,           1000,           10000,
    100000,      1000000,      10000000,      100000000,      1000000000,
    10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000};

// The number of decimal digits of 0 < n < 10^14: log10 from the bit width
// (1233 / 4096 is just above log10 2), then one correction.
int count_digits(std::uint64_t n) {
  const int t = (std::bit_width(n) * 1233) >> 12;
  return t + 1 - (n < kDecimalLimits[t] ? 1 : 0);
}

// Writes the count digits of n ending at end.
void put_digits(char* end, std::uint64_t n, int count) {
  for (; count >= 2; count -= 2, n /= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs.text + 2 * (n % 100), 2);
  }
  if (count == 1) end[-1] = static_cast<char>('0' + n);
}

// The text of digits * 10^exponent (digits without trailing zeros) as
// to_chars lays it out.
char* put_text(char* p, std::uint32_t digits, int exponent) {
  const int n = count_digits(digits);
  const int e = exponent + n - 1;  // the exponent of the first digit
  const int scientific_length = n + (n > 1 ? 1 : 0) + 4;
  const int fixed_length = e < 0 ? n + 1 - e : n <= e + 1 ? e + 1 : n + 1;
  // Every text but the sign fits 14 characters; the digits go straight to
  // their places over a run of zeros.
  std::memset(p, '0', kMaxShortestFloatLength - 1);

  if (fixed_length > scientific_length) {  // d.ddde-xx
    put_digits(p + 1 + n, digits, n);
    p[0] = p[1];
    const int e_at = n > 1 ? n + 1 : 1;
    if (n > 1) p[1] = '.';
    p[e_at] = 'e';
    p[e_at + 1] = e < 0 ? '-' : '+';
    std::memcpy(p + e_at + 2, kDigitPairs.text + 2 * (e < 0 ? -e : e), 2);  // |e| < 100
    return p + e_at + 4;
  }
  if (e < 0) {  // 0.000ddd
    p[1] = '.';
    put_digits(p + fixed_length, digits, n);
    return p + fixed_length;
  }
  if (n <= e + 1) {  // ddd000
    put_digits(p + n, digits, n);
    return p + e + 1;
  }
  // ddd.ddd: the digits one place to the right, then the integer part back.
  put_digits(p + n + 1, digits, n);
  for (int i = 0; i <= e; ++i) p[i] = p[i + 1];
  p[e + 1] = '.';
  return p + n + 1;
}

}  // namespace

char* put_shortest(char* p, float v) {
  return std::to_chars(p, p + kMaxShortestFloatLength, v).ptr;
}

char* put_shortest_decimal(char* p, bool negative, std::uint32_t digits, int exponent) {
  if (negative) *p++ = '-';
  return put_text(p, digits, exponent);
}

}  // namespace korvin
