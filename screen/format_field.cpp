#include "screen/format_field.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvin {

namespace {

constexpr int kSignificantDigits = 16;
// Texts in this system hold at most 255 characters; a longer mask is a mistake.
constexpr std::size_t kLongestMask = 255;

// magnitude = 0.d1 d2 ... dn x 10^k. Zero is the single digit 0 with k = 0.
struct Decimal {
  std::string digits;
  int k = 0;
  bool negative = false;
};

struct Mask {
  int p = 0;
  int f = 0;
  bool exponent = false;
};

bool is_zero(const Decimal& d) { return d.digits == "0"; }

void make_zero(Decimal& d) {
  d.digits = "0";
  d.k = 0;
}

// The strict grammar: "#"+ "." "#"* and optionally "^^^^" at the end.
std::optional<Mask> parse_mask(std::string_view text) {
  if (text.size() > kLongestMask) return std::nullopt;
  enum class State { integer, fraction, exponent };
  State state = State::integer;
  Mask mask;
  int carets = 0;
  for (const char c : text) {
    switch (state) {
      case State::integer:
        if (c == '#') {
          ++mask.p;
        } else if (c == '.') {
          state = State::fraction;
        } else {
          return std::nullopt;
        }
        break;
      case State::fraction:
        if (c == '#') {
          ++mask.f;
        } else if (c == '^') {
          state = State::exponent;
          carets = 1;
        } else {
          return std::nullopt;
        }
        break;
      case State::exponent:
        if (c != '^' || carets == 4) return std::nullopt;
        ++carets;
        break;
    }
  }
  if (state == State::integer || mask.p < 1) return std::nullopt;
  if (state == State::exponent) {
    // The exponent form reserves the first position for the sign.
    if (carets != 4 || mask.p < 2) return std::nullopt;
    mask.exponent = true;
  }
  return mask;
}

// Little-endian decimal digits times a small factor, in place.
void multiply(std::vector<std::uint8_t>& digits, unsigned factor) {
  unsigned carry = 0;
  for (auto& digit : digits) {
    const unsigned product = digit * factor + carry;
    digit = static_cast<std::uint8_t>(product % 10);
    carry = product / 10;
  }
  for (; carry != 0; carry /= 10) digits.push_back(static_cast<std::uint8_t>(carry % 10));
}

// Drops trailing zeros; all digits dropped means the value is zero.
void trim(Decimal& d) {
  const auto last = d.digits.find_last_not_of('0');
  if (last == std::string::npos) {
    make_zero(d);
  } else {
    d.digits.resize(last + 1);
  }
}

// Keeps n significant digits, rounding half up on digit n + 1 with carry.
void round_to(Decimal& d, int n) {
  if (is_zero(d) || n >= static_cast<int>(d.digits.size())) return;
  const bool up = d.digits[n] >= '5';
  d.digits.resize(n);
  if (up) {
    int pos = n - 1;
    while (pos >= 0 && d.digits[pos] == '9') d.digits[pos--] = '0';
    if (pos >= 0) {
      ++d.digits[pos];
    } else {
      d.digits = "1";
      ++d.k;
    }
  }
  trim(d);
}

// The exact binary value m x 2^e written out in decimal (finite: at most a
// hundred odd digits), then rounded once to 16 significant digits.
Decimal decimal_form(float value) {
  Decimal d;
  d.negative = value < 0.0f;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const unsigned biased = (bits >> 23) & 0xFFu;
  std::uint32_t m = bits & 0x7FFFFFu;
  int e = -149;
  if (biased != 0) {
    m |= 0x800000u;
    e = static_cast<int>(biased) - 150;
  }
  if (m == 0) {
    make_zero(d);
    return d;
  }
  std::vector<std::uint8_t> little;
  for (; m != 0; m /= 10) little.push_back(static_cast<std::uint8_t>(m % 10));
  // m x 2^e = (m x 5^-e) x 10^e for e < 0.
  for (int i = 0; i < (e >= 0 ? e : -e); ++i) multiply(little, e >= 0 ? 2 : 5);
  for (auto it = little.rbegin(); it != little.rend(); ++it)
    d.digits += static_cast<char>('0' + *it);
  d.k = static_cast<int>(d.digits.size()) + (e < 0 ? e : 0);
  trim(d);
  round_to(d, kSignificantDigits);
  return d;
}

// Digit number q (1-based) of the digits; positions outside them show 0.
char digit_at(const Decimal& d, int q) {
  return q >= 1 && q <= static_cast<int>(d.digits.size()) ? d.digits[q - 1] : '0';
}

std::string exponent_form(Decimal d, int p, int f) {
  const int m = p - 1;
  round_to(d, m + f);
  const int e = is_zero(d) ? 0 : d.k - m;
  std::string text(1, d.negative ? '-' : ' ');
  for (int q = 1; q <= m; ++q) text += digit_at(d, q);
  text += '.';
  for (int q = m + 1; q <= m + f; ++q) text += digit_at(d, q);
  text += 'E';
  text += e < 0 ? '-' : '+';
  const int magnitude = e < 0 ? -e : e;
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

std::string fixed_form(const Decimal& d, int p, int f) {
  Decimal r = d;
  if (!is_zero(r) && r.k + f >= 0) round_to(r, r.k + f);
  // Digits beyond the last place (k + f < 0) are left alone: every place shows 0.
  const int i = (!is_zero(r) && r.k > 0) ? r.k : 0;
  const int s = d.negative ? 1 : 0;
  const int need = i + s;
  if (need - p >= 5) return "%" + exponent_form(d, p, f);

  std::string text;
  if (need <= p) {
    const int z = (i == 0 && p - need >= 1) ? 1 : 0;
    text.assign(p - need - z, ' ');
    if (s == 1) text += '-';
    if (z == 1) text += '0';
  } else {
    text = s == 1 ? "%-" : "%";
  }
  for (int q = 1; q <= i; ++q) text += digit_at(r, q);
  text += '.';
  // Zero is "0" with k = 0, so its places read as 0 as well.
  for (int j = 1; j <= f; ++j) text += digit_at(r, r.k + j);
  return text;
}

}  // namespace

std::string format_field(std::string_view mask_text, float value) {
  const auto mask = parse_mask(mask_text);
  if (!mask) return std::string(mask_text.empty() ? 1 : mask_text.size(), '?');
  if (std::isnan(value)) return "%NAN";
  if (std::isinf(value)) return value < 0.0f ? "%-INF" : "%INF";
  const Decimal d = decimal_form(value);
  return mask->exponent ? exponent_form(d, mask->p, mask->f) : fixed_form(d, mask->p, mask->f);
}

}  // namespace korvin
