#include "table/read/number.h"

#include <charconv>
#include <system_error>

#include "table/read/text.h"

namespace korvin {
namespace {

constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

constexpr int kShortDigits = 19;  // m cannot overflow, leading zeros included
constexpr int kShortExponentDigits = 4;

// With digits m <= 2^24 and a power of ten up to 10^10, m and the power are
// exact singles (and doubles), and one division or product rounds
// m * 10^e to the nearest single (double). False, leaving value alone, for
// every other decimal.
bool read_short_decimal(const DecimalScan& d, float& value, double& nearest,
                        FieldDecimal& decimal) {
  if (!d.short_form) return false;
  std::uint64_t m = d.m;
  int exponent = d.exponent;
  if (m == 0) {
    value = d.negative ? -0.0f : 0.0f;
    nearest = value;
    return true;
  }
  if (m > (1u << 24) || exponent < -10 || exponent > 10) return false;
  const float magnitude = exponent < 0 ? static_cast<float>(m) / kExactPowersOfTen[-exponent]
                                       : static_cast<float>(m) * kExactPowersOfTen[exponent];
  const double wide = exponent < 0 ? static_cast<double>(m) / kExactPowersOfTen[-exponent]
                                   : static_cast<double>(m) * kExactPowersOfTen[exponent];
  value = d.negative ? -magnitude : magnitude;
  nearest = d.negative ? -wide : wide;
  while (m % 10 == 0) {
    m /= 10;
    ++exponent;
  }
  if (m <= 999999 && magnitude < 16777216.0f) {
    decimal = {static_cast<std::uint32_t>(m), exponent};
  }
  return true;
}

NumberRead read_long_decimal(std::string_view text, const DecimalScan& d, float& value,
                             double& nearest) {
  const char* first = text.data() + (d.plus ? 1 : 0);
  const char* const last = text.data() + text.size();
  float v = 0;
  const auto [end, ec] = std::from_chars(first, last, v);
  const bool in_range = ec == std::errc() && end == last;
  if (!in_range && !(ec == std::errc::result_out_of_range && d.first_digit_exponent < 0)) {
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

DecimalScan scan_decimal(std::string_view text) {
  DecimalScan d;
  const char* p = text.data();
  const char* const end = p + text.size();
  d.negative = p != end && *p == '-';
  d.plus = p != end && *p == '+';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  std::uint64_t m = 0;
  int digits = 0;
  int fraction_digits = 0;
  long long first_digit = 0;
  bool significant = false;
  for (; p != end && is_digit(*p); ++p, ++digits) {
    if (digits < kShortDigits) m = m * 10 + static_cast<unsigned>(*p - '0');
    if (significant) {
      ++first_digit;
    } else if (*p != '0') {
      significant = true;
    }
  }
  if (p != end && *p == '.') {
    for (++p; p != end && is_digit(*p); ++p, ++digits, ++fraction_digits) {
      if (digits < kShortDigits) m = m * 10 + static_cast<unsigned>(*p - '0');
      if (significant) continue;
      --first_digit;
      if (*p != '0') significant = true;
    }
  }
  if (digits == 0) return d;
  bool negative_exponent = false;
  int exponent = 0;
  long long capped_exponent = 0;  // enough to place the first digit beyond any range
  int exponent_digits = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    negative_exponent = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !is_digit(*p)) return d;
    for (; p != end && is_digit(*p); ++p) {
      const int digit = *p - '0';
      if (++exponent_digits <= kShortExponentDigits) exponent = exponent * 10 + digit;
      if (capped_exponent < 1000000) capped_exponent = capped_exponent * 10 + digit;
    }
  }
  if (p != end) return d;
  d.valid = true;
  d.short_form = digits <= kShortDigits && exponent_digits <= kShortExponentDigits;
  d.m = m;
  d.exponent = -fraction_digits + (negative_exponent ? -exponent : exponent);
  d.first_digit_exponent = first_digit + (negative_exponent ? -capped_exponent : capped_exponent);
  return d;
}

NumberRead read_number(std::string_view text, const DecimalScan& scan, float& value,
                       double& nearest, FieldDecimal& decimal) {
  if (!scan.valid) return NumberRead::kNotNumber;
  if (read_short_decimal(scan, value, nearest, decimal)) return NumberRead::kOk;
  return read_long_decimal(text, scan, value, nearest);
}

NumberRead read_number(std::string_view text, float& value, double& nearest) {
  FieldDecimal decimal;
  return read_number(text, scan_decimal(text), value, nearest, decimal);
}

NumberRead read_number(std::string_view text, float& value) {
  double nearest;
  return read_number(text, value, nearest);
}

}  // namespace korvin
