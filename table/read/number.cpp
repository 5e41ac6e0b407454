#include "table/read/number.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "table/read/text.h"

namespace korvin {
namespace {

// 10^22 is the largest power of ten that is an exact double (5^22 < 2^53).
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;
constexpr std::uint64_t kExactDigits = std::uint64_t{1} << 53;
// And 10^10 the largest that is an exact single (5^10 < 2^24).
constexpr float kExactSinglePowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                        1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int kLargestExactSinglePower = 10;
constexpr std::uint64_t kExactSingleDigits = std::uint64_t{1} << 24;

constexpr int kShortDigits = 19;  // m cannot overflow, leading zeros included
constexpr int kShortExponentDigits = 4;

// With digits m < 2^53 and a power of ten up to 10^22, m and the power are
// exact doubles, and one division or product rounds m * 10^e to the nearest
// double. That double rounds to the nearest single too, unless it lies
// halfway between two singles, where the exact value may not: the bits below
// a single's last one are then 1 and 28 zeros. Every such value is a normal
// single (10^-22 to 2^53 * 10^22). False, leaving value alone, for every
// other decimal.
bool read_short_decimal(const DecimalScan& d, float& value, double& nearest) {
  if (!d.short_form) return false;
  const std::uint64_t m = d.m;
  const int exponent = d.exponent;
  if (m == 0) {
    value = d.negative ? -0.0f : 0.0f;
    nearest = value;
    return true;
  }
  float magnitude;
  double wide;
  if (m <= kExactSingleDigits && exponent >= -kLargestExactSinglePower &&
      exponent <= kLargestExactSinglePower) {
    // Exact as singles too: the single's own operation runs beside the
    // double's instead of after it.
    magnitude = exponent < 0 ? static_cast<float>(m) / kExactSinglePowers[-exponent]
                             : static_cast<float>(m) * kExactSinglePowers[exponent];
    wide = exponent < 0 ? static_cast<double>(m) / kExactPowersOfTen[-exponent]
                        : static_cast<double>(m) * kExactPowersOfTen[exponent];
  } else {
    if (m >= kExactDigits || exponent < -kLargestExactPower || exponent > kLargestExactPower) {
      return false;
    }
    wide = exponent < 0 ? static_cast<double>(m) / kExactPowersOfTen[-exponent]
                        : static_cast<double>(m) * kExactPowersOfTen[exponent];
    constexpr std::uint64_t kBelowSingle = (std::uint64_t{1} << 29) - 1;
    if ((std::bit_cast<std::uint64_t>(wide) & kBelowSingle) == std::uint64_t{1} << 28) return false;
    magnitude = static_cast<float>(wide);
  }
  value = d.negative ? -magnitude : magnitude;
  nearest = d.negative ? -wide : wide;
  return true;
}

std::uint32_t load_half_word(const char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// The plain decimals of everyday data, 4 to 8 characters of digits and at
// most one point after an optional sign ("0.459664", "18.5441", "111105"),
// read as one word: its bytes are the text's, right-aligned, with '0's
// before them; the point is taken out, the word checked to be digits only
// and its value formed in three products, without a loop whose end would
// be mispredicted from field to field. False, d left alone, for any other
// text.
bool scan_short_plain(std::string_view text, DecimalScan& d) {
  const char* p = text.data();
  std::size_t n = text.size();
  const bool signed_text = n != 0 && (*p == '-' || *p == '+');
  const std::size_t sign = signed_text ? 1 : 0;
  p += sign;
  n -= sign;
  if (n < 4 || n > 8) return false;
  const std::size_t pad = 8 - n;  // at most 4, so that the shifts below stay in range
  std::uint64_t w = std::uint64_t{load_half_word(p + n - 4)} << 32 |
                    std::uint64_t{load_half_word(p)} << (8 * pad);
  w |= (kEveryByte * '0') & ((std::uint64_t{1} << (8 * pad)) - 1);
  // The first point, if any: the lowest byte that a zero test of w ^ '.'
  // finds is exact. A second point fails the digit test below.
  const std::uint64_t x = w ^ (kEveryByte * '.');
  const std::uint64_t points = (x - kEveryByte) & ~x & (kEveryByte * 0x80);
  const bool point = points != 0;
  std::size_t at = 8;  // the point's byte in w
  if (point) {
    at = static_cast<std::size_t>(std::countr_zero(points)) / 8;
    const std::uint64_t below = (std::uint64_t{1} << (8 * at)) - 1;
    const std::uint64_t above = ~std::uint64_t{0} << (8 * at) << 8;
    w = (w & below) << 8 | (w & above) | '0';
  }
  if (((w & (kEveryByte * 0xF0)) | (((w + kEveryByte * 0x06) & (kEveryByte * 0xF0)) >> 4)) !=
      kEveryByte * 0x33) {
    return false;
  }
  w = (w & (kEveryByte * 0x0F)) * 2561 >> 8;
  w = (w & 0x00FF00FF00FF00FFu) * 6553601 >> 16;
  const std::uint64_t m = (w & 0x0000FFFF0000FFFFu) * 42949672960001u >> 32;
  const std::size_t point_at = point ? sign + at - pad : sign + n;  // in the text
  d = {};
  d.valid = true;
  d.negative = signed_text && text.front() == '-';
  d.plus = signed_text && text.front() == '+';
  d.short_form = true;
  d.m = static_cast<std::uint32_t>(m);
  d.integer_end = point_at;
  d.fraction_begin = point ? point_at + 1 : point_at;
  d.digits_end = text.size();
  d.exponent = -static_cast<int>(d.digits_end - d.fraction_begin);
  return true;
}

// The grammar, the digits and the exponent in one pass; m wraps beyond 19
// digits, where it is not used.
DecimalScan scan_decimal(std::string_view text) {
  DecimalScan d{};
  if (scan_short_plain(text, d)) return d;
  const char* const begin = text.data();
  const char* p = begin;
  const char* const end = p + text.size();
  d.negative = p != end && *p == '-';
  d.plus = p != end && *p == '+';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  std::uint64_t m = 0;
  const char* const integer = p;
  for (; p != end && is_digit(*p); ++p) m = m * 10 + static_cast<unsigned>(*p - '0');
  const char* const integer_end = p;
  const char* fraction = p;
  if (p != end && *p == '.') {
    fraction = ++p;
    for (; p != end && is_digit(*p); ++p) m = m * 10 + static_cast<unsigned>(*p - '0');
  }
  d.integer_end = static_cast<std::size_t>(integer_end - begin);
  d.fraction_begin = static_cast<std::size_t>(fraction - begin);
  d.digits_end = static_cast<std::size_t>(p - begin);
  const long long fraction_digits = p - fraction;
  const long long digits = (integer_end - integer) + fraction_digits;
  if (digits == 0) return d;
  bool negative_exponent = false;
  int exponent = 0;
  int exponent_digits = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    negative_exponent = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !is_digit(*p)) return d;
    for (; p != end && is_digit(*p); ++p) {
      const int digit = *p - '0';
      if (++exponent_digits <= kShortExponentDigits) exponent = exponent * 10 + digit;
      if (d.capped_exponent < 1000000) d.capped_exponent = d.capped_exponent * 10 + digit;
    }
  }
  if (p != end) return d;
  d.valid = true;
  d.short_form = digits <= kShortDigits && exponent_digits <= kShortExponentDigits;
  d.m = m;
  d.exponent = static_cast<int>(-fraction_digits) + (negative_exponent ? -exponent : exponent);
  if (negative_exponent) d.capped_exponent = -d.capped_exponent;
  return d;
}

// The decimal exponent of the first significant digit, from where the scan
// found the digits: 10^k for the k-th digit left of the point (from 0),
// 10^-k for the k-th right of it; a value of zeros only places its last
// digit. It tells an overflow from an underflow where a value leaves a range.
long long first_digit_exponent(std::string_view text, const DecimalScan& d) {
  const std::size_t first = text.find_first_not_of("0.", d.negative || d.plus ? 1 : 0);
  long long place = -static_cast<long long>(d.digits_end - d.fraction_begin);
  if (first < d.integer_end) {
    place = static_cast<long long>(d.integer_end - first) - 1;
  } else if (first < d.digits_end) {
    place = -static_cast<long long>(first - d.fraction_begin + 1);
  }
  return place + d.capped_exponent;
}

NumberRead read_long_decimal(std::string_view text, const DecimalScan& d, float& value,
                             double& nearest) {
  const char* first = text.data() + (d.plus ? 1 : 0);
  const char* const last = text.data() + text.size();
  float v = 0;
  const auto [end, ec] = std::from_chars(first, last, v);
  const bool in_range = ec == std::errc() && end == last;
  if (!in_range && !(ec == std::errc::result_out_of_range && first_digit_exponent(text, d) < 0)) {
    return ec == std::errc::result_out_of_range ? NumberRead::kBeyondSingle
                                                : NumberRead::kNotNumber;
  }
  value = in_range ? v : d.negative ? -0.0f : 0.0f;
  // Whatever the single range holds, the double range does; below it, zero.
  double wide = 0;
  if (std::from_chars(first, last, wide).ec != std::errc()) wide = value;
  nearest = wide;
  return NumberRead::kOk;
}

}  // namespace

NumberRead read_number(std::string_view text, float& value, double& nearest, DecimalScan* scan) {
  const DecimalScan d = scan_decimal(text);
  if (scan != nullptr) *scan = d;
  if (!d.valid) return NumberRead::kNotNumber;
  if (read_short_decimal(d, value, nearest)) return NumberRead::kOk;
  return read_long_decimal(text, d, value, nearest);
}

// The single that the shortest text of v reads as, without the text: the
// single nearest v. Every boundary between the values that round to one
// single and those that round to the next (a midpoint between two singles,
// the edge of the range) is a double, and the text rounds to v, so the text
// and v lie on the same side of each. False where v is itself such a
// midpoint (the text, a little off it, decides) or lies beyond the normal
// singles (the text's reading says what becomes of it).
bool single_of_shortest_text(double v, float& single) {
  const double magnitude = std::fabs(v);
  if (!(magnitude <= std::numeric_limits<float>::max())) return false;  // NaN too
  if (v != 0 && magnitude < std::numeric_limits<float>::min()) return false;
  const float nearest = static_cast<float>(v);
  if (static_cast<double>(nearest) != v) {
    const float other =
        std::nextafter(nearest, v > nearest ? std::numeric_limits<float>::infinity()
                                            : -std::numeric_limits<float>::infinity());
    if ((static_cast<double>(nearest) + other) / 2 == v) return false;
  }
  single = nearest;
  return true;
}

NumberRead read_number(std::string_view text, float& value) {
  double nearest;
  return read_number(text, value, nearest);
}

}  // namespace korvin
