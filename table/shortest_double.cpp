#include "table/shortest_double.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 Uint128;

struct PowersOfTen {
  Uint128 of[22];
};

constexpr PowersOfTen make_powers_of_ten() {
  PowersOfTen p{};
  p.of[0] = 1;
  for (int i = 1; i < 22; ++i) p.of[i] = p.of[i - 1] * 10;
  return p;
}

constexpr PowersOfTen kPow10 = make_powers_of_ten();

constexpr int kDigitsOfScaled = 17;  // every double is told apart by 17 digits

int count_digits(std::uint64_t n) {
  int count = 1;
  for (; n >= 10; n /= 10) ++count;
  return count;
}

// The decimal digits * 10^exponent (digits without trailing zeros) laid out
// as to_chars lays out a shortest text.
char* put_layout(char* p, std::uint64_t digits, int exponent) {
  char text[20];
  const int n = count_digits(digits);
  for (int i = n - 1; i >= 0; --i, digits /= 10) text[i] = static_cast<char>('0' + digits % 10);
  const int e = exponent + n - 1;  // the exponent of the first digit, |e| < 100 here
  const int scientific_length = n + (n > 1 ? 1 : 0) + 4;
  const int fixed_length = e < 0 ? n + 1 - e : n <= e + 1 ? e + 1 : n + 1;
  if (fixed_length > scientific_length) {  // d.ddde-xx
    *p++ = text[0];
    if (n > 1) {
      *p++ = '.';
      std::memcpy(p, text + 1, static_cast<std::size_t>(n - 1));
      p += n - 1;
    }
    *p++ = 'e';
    *p++ = e < 0 ? '-' : '+';
    const int magnitude = e < 0 ? -e : e;
    *p++ = static_cast<char>('0' + magnitude / 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
    return p;
  }
  if (e < 0) {  // 0.000ddd
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -e - 1; ++i) *p++ = '0';
    std::memcpy(p, text, static_cast<std::size_t>(n));
    return p + n;
  }
  if (n <= e + 1) {  // ddd000
    std::memcpy(p, text, static_cast<std::size_t>(n));
    p += n;
    for (int i = n; i <= e; ++i) *p++ = '0';
    return p;
  }
  std::memcpy(p, text, static_cast<std::size_t>(e + 1));  // ddd.ddd
  p += e + 1;
  *p++ = '.';
  std::memcpy(p, text + e + 1, static_cast<std::size_t>(n - e - 1));
  return p + (n - e - 1);
}

// The shortest digits of a in [1e-4, 1e15): a = m 2^q exactly, scaled by
// 10^k to X of at least 17 integer digits. In units of 2^(q-2) 10^k, X and the
// bounds of the values that read back to a (half a unit in the last place
// either side, a quarter below a power of two) are exact integers; the
// shortest decimal is the multiple of the largest power of ten between the
// bounds, and of those the one nearest X (ties to even).
char* put_scaled(char* p, double a) {
  const auto bits = std::bit_cast<std::uint64_t>(a);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - biased + 2;  // a = m / 2^(shift - 2)
  // floor(log10 2^(biased - 1023)), from below: X = a 10^k >= 10^16.
  const int e10 = ((biased - 1023) * 78913) >> 18;
  const int k = kDigitsOfScaled - 1 - e10;
  const Uint128 x = (Uint128{m} * kPow10.of[k]) << 2;
  const Uint128 upper_gap = kPow10.of[k] << 1;
  const Uint128 lower_gap = m == (std::uint64_t{1} << 52) ? kPow10.of[k] : upper_gap;
  // A decimal on a bound reads back to a when m is even (ties to even).
  const bool inclusive = (m & 1) == 0;
  const Uint128 low_units = x - lower_gap;
  const Uint128 high_units = x + upper_gap;
  const Uint128 unit_mask = (Uint128{1} << shift) - 1;
  auto low = static_cast<std::uint64_t>(low_units >> shift);
  if ((low_units & unit_mask) != 0 || !inclusive) ++low;
  auto high = static_cast<std::uint64_t>(high_units >> shift);
  if ((high_units & unit_mask) == 0 && !inclusive) --high;

  int j = 0;
  std::uint64_t power = 1;
  for (;;) {
    const std::uint64_t next_low = (low + 9) / 10;
    const std::uint64_t next_high = high / 10;
    if (next_low > next_high) break;
    low = next_low;
    high = next_high;
    power *= 10;
    ++j;
  }
  // The candidate nearest X at this scale.
  const auto whole = static_cast<std::uint64_t>(x >> shift);
  std::uint64_t digits = whole / power;
  const Uint128 rest = x - (Uint128{digits * power} << shift);
  const Uint128 half = Uint128{power} << (shift - 1);
  if (rest > half || (rest == half && (digits & 1) != 0)) ++digits;
  if (digits < low) digits = low;
  if (digits > high) digits = high;
  return put_layout(p, digits, j - k);
}

}  // namespace

char* put_shortest(char* p, double v) {
  const double a = std::fabs(v);
  if (!(a >= 1e-4 && a < 1e15)) return std::to_chars(p, p + kMaxShortestDoubleLength, v).ptr;
  if (std::signbit(v)) *p++ = '-';
  return put_scaled(p, a);
}
