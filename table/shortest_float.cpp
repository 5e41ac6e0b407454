#include "table/shortest_float.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

// A single v = c * 2^q is read back from any decimal inside its rounding
// interval, which reaches half-way to the neighbouring singles (both ends
// included when c is even, as ties round to even). With 10^k the largest
// power of ten not wider than that interval, the interval holds at most one
// multiple of 10^(k+1) and at least one of 10^k; the shortest decimal is the
// former if there is one, else the multiple of 10^k nearest to v. All of it is
// integer arithmetic on the interval's ends scaled by 10^-k, exact to the last
// bit.

namespace {

__extension__ typedef unsigned __int128 Uint128;

// 10^-k for every k the singles need (-45 to 31) as a 64-bit multiplier g in
// [2^63, 2^64) and a binary exponent: 10^-k = g * 2^(exponent - 63), g rounded
// up where it is not exact. Built from exact powers of five.
constexpr int kMinK = -45;
constexpr int kMaxK = 31;

struct PowerOfTen {
  std::uint64_t g;
  int exponent;  // floor(log2(10^-k))
};

struct PowersOfTen {
  PowerOfTen at[kMaxK - kMinK + 1];
};

constexpr int bit_length(Uint128 v) {
  int n = 0;
  for (; v != 0; v >>= 1) ++n;
  return n;
}

constexpr PowersOfTen make_powers_of_ten() {
  PowersOfTen t{};
  for (int k = kMinK; k <= kMaxK; ++k) {
    const int j = k < 0 ? -k : k;
    Uint128 five = 1;  // 5^45 < 2^105
    for (int i = 0; i < j; ++i) five *= 5;
    const int length = bit_length(five);
    PowerOfTen& p = t.at[k - kMinK];
    if (k <= 0) {  // 10^j = 5^j * 2^j
      p.exponent = j + length - 1;
      if (length <= 64) {
        p.g = static_cast<std::uint64_t>(five << (64 - length));
      } else {  // 5^j is odd: bits are dropped, round up
        p.g = static_cast<std::uint64_t>(five >> (length - 64)) + 1;
      }
    } else {  // 10^-k = 2^-k / 5^k: g = floor(2^(63 + length) / 5^k) + 1
      p.exponent = -k - length;
      Uint128 remainder = 1;
      std::uint64_t quotient = 0;
      for (int i = 0; i < 63 + length; ++i) {
        remainder <<= 1;
        quotient <<= 1;
        if (remainder >= five) {
          remainder -= five;
          quotient |= 1;
        }
      }
      p.g = quotient + 1;
    }
  }
  return t;
}

constexpr PowersOfTen kPowersOfTen = make_powers_of_ten();

static_assert(kPowersOfTen.at[0 - kMinK].g == std::uint64_t{1} << 63 &&
              kPowersOfTen.at[0 - kMinK].exponent == 0);
static_assert(kPowersOfTen.at[-1 - kMinK].g == std::uint64_t{10} << 60 &&
              kPowersOfTen.at[-1 - kMinK].exponent == 3);
static_assert(kPowersOfTen.at[1 - kMinK].g == 0xCCCCCCCCCCCCCCCD &&
              kPowersOfTen.at[1 - kMinK].exponent == -4);

// floor(log10(2^q)) and floor(log10(3/4 * 2^q)), exact over the exponents of
// a single (fixed-point approximations of log10(2) and log10(3/4)).
constexpr int floor_log10_pow2(int q) { return (q * 78913) >> 18; }
constexpr int floor_log10_three_quarters_pow2(int q) { return (q * 1262611 - 524031) >> 22; }

static_assert(floor_log10_pow2(-149) == -45 && floor_log10_pow2(-1) == -1 &&
              floor_log10_pow2(0) == 0 && floor_log10_pow2(3) == 0 && floor_log10_pow2(4) == 1 &&
              floor_log10_pow2(104) == 31);
static_assert(floor_log10_three_quarters_pow2(-148) == -45 &&
              floor_log10_three_quarters_pow2(1) == 0 && floor_log10_three_quarters_pow2(0) == -1 &&
              floor_log10_three_quarters_pow2(104) == 31);

// The value and the ends of its interval, times 4 * 10^-k, rounded to odd:
// the integer part, its lowest bit set when a fraction was dropped, which
// keeps every comparison with an even number exact. Each point x * 2^q is
// shifted so that the high word of its product with g holds the integer part
// and 31 bits of fraction; where g is rounded up the excess stays below those
// 31 bits.
struct ScaledInterval {
  std::uint64_t low, value, high;
};

ScaledInterval scale_interval(std::uint64_t c, int q, int k, bool narrow_below) {
  const PowerOfTen& p = kPowersOfTen.at[k - kMinK];
  const int shift = q + p.exponent + 32;  // 32 to 38
  const auto to_odd = [&](std::uint64_t x) {
    const std::uint64_t high =
        static_cast<std::uint64_t>((static_cast<Uint128>(x << shift) * p.g) >> 64);
    return (high >> 31) | ((high & 0x7FFFFFFF) != 0 ? 1 : 0);
  };
  const std::uint64_t cb = c << 2;
  return {to_odd(cb - (narrow_below ? 1 : 2)), to_odd(cb), to_odd(cb + 2)};
}

struct Decimal {
  std::uint32_t digits;  // no trailing zeros
  int exponent;          // the value is digits * 10^exponent
};

// Digits below 10^9 have at most 8 trailing zeros; the steps become
// conditional moves rather than a loop of unpredictable length.
template <std::uint32_t kPower, int kCount>
void strip_zeros(std::uint32_t& d, int& exponent) {
  if (d % kPower == 0) {
    d /= kPower;
    exponent += kCount;
  }
}

// Digits below 10^9 have at most 8 trailing zeros.
Decimal without_trailing_zeros(std::uint64_t digits, int exponent) {
  std::uint32_t d = static_cast<std::uint32_t>(digits);
  strip_zeros<100000000, 8>(d, exponent);
  strip_zeros<10000, 4>(d, exponent);
  strip_zeros<100, 2>(d, exponent);
  strip_zeros<10, 1>(d, exponent);
  return {d, exponent};
}

// The shortest decimal, nearest to the value among the shortest, of a positive
// finite single given by its bits.
Decimal shortest_decimal(std::uint32_t bits) {
  const std::uint32_t field = bits >> 23;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  const std::uint64_t c = field == 0 ? fraction : fraction | 0x800000;
  const int q = field == 0 ? -149 : static_cast<int>(field) - 150;
  // Just above a power of two the single below is nearer than the one above.
  const bool narrow_below = fraction == 0 && field > 1;
  const int k = narrow_below ? floor_log10_three_quarters_pow2(q) : floor_log10_pow2(q);
  const ScaledInterval v = scale_interval(c, q, k, narrow_below);
  const std::uint64_t open = c & 1;  // an odd c does not own the ends

  // One digit less: the multiple of 10 below or above, when one is inside.
  const std::uint64_t s = v.value >> 2;
  const std::uint64_t below10 = s / 10 * 10;
  const std::uint64_t above10 = below10 + 10;
  const bool below10_in = v.low + open <= below10 << 2;
  const bool above10_in = (above10 << 2) + open <= v.high;
  // Else the nearer of s and s + 1 that is inside, ties to even.
  const std::uint64_t t = s + 1;
  const bool s_in = v.low + open <= s << 2;
  const bool t_in = (t << 2) + open <= v.high;
  const std::uint64_t midpoint = (s + t) << 1;
  const bool nearer_s = v.value < midpoint || (v.value == midpoint && s % 2 == 0);
  const std::uint64_t nearest = s_in != t_in ? (s_in ? s : t) : (nearer_s ? s : t);
  const std::uint64_t shorter = below10_in ? below10 : above10;
  return without_trailing_zeros(below10_in != above10_in ? shorter : nearest, k);
}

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
// to_chars lays it out; magnitude gives the single's own integer digits where
// those are written instead.
char* put_text(char* p, std::uint32_t digits, int exponent, std::uint32_t magnitude) {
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
    const std::uint32_t field = magnitude >> 23;
    if (field > 150) {
      // Every integer of the interval takes as many characters as the
      // shortest digits padded with zeros, so the value itself is written
      // once singles are integers spaced 2 or more apart.
      const std::uint64_t c = (magnitude & 0x7FFFFF) | 0x800000;
      put_digits(p + e + 1, c << (field - 150), e + 1);
    } else {
      put_digits(p + n, digits, n);
    }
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
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const std::uint32_t magnitude = bits & 0x7FFFFFFF;
  if (magnitude >= 0x7F800000) return std::to_chars(p, p + kMaxShortestFloatLength, v).ptr;
  if (bits >> 31) *p++ = '-';
  if (magnitude == 0) {
    *p = '0';
    return p + 1;
  }
  const Decimal d = shortest_decimal(magnitude);
  return put_text(p, d.digits, d.exponent, magnitude);
}

char* put_shortest_decimal(char* p, bool negative, std::uint32_t digits, int exponent) {
  if (negative) *p++ = '-';
  return put_text(p, digits, exponent, 0);
}
