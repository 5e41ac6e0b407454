#include "entry/parse_entry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "console/console.h"

namespace korvin {

namespace {

constexpr std::string_view kIgnored = " =";
constexpr std::string_view kBareNumberStart = "0123456789.-";
constexpr std::string_view kNumberChars = "0123456789.-Ee";

struct Letter {
  char upper;
  char lower;
  std::int16_t code;
};

constexpr Letter kLetters[] = {
    {'C', 'c', CMD_COLOR},    {'H', 'h', CMD_HELP},     {'B', 'b', CMD_BETA},
    {'D', 'd', CMD_DIAMETER}, {'R', 'r', CMD_REYNOLDS}, {'M', 'm', CMD_MEASURED},
};

// Halfway between the largest finite single and 2^128: a double at or beyond
// it has no finite nearest single (the tie goes to the even neighbour, 2^128).
constexpr double kSingleOverflow = 0x1.ffffffp+127;

// Enough significant digits to decide the rounding of any double: a midpoint
// between two doubles has at most 767. Digits beyond are folded into one
// sticky digit that keeps a truncated value off every midpoint.
constexpr std::size_t kMaxDigits = 800;
// Exponent digits saturate here. It still dwarfs the mantissa's own scale
// (bounded by the length of a text that fits in memory), so the capped sum
// overflows or underflows exactly when the true one does, and cannot wrap.
constexpr long long kExponentCap = 100'000'000'000'000'000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::int16_t letter_code(char c) {
  if (c == 'Q' || c == 'q') end_program();
  for (const Letter& letter : kLetters) {
    if (c == letter.upper || c == letter.lower) return letter.code;
  }
  return CMD_INVALID;
}

}  // namespace

double convert_number(std::string_view text) {
  std::size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++pos;

  // The mantissa as 0.digits x 10^k, leading zeros dropped.
  std::string digits;
  bool sticky = false;
  long long k = 0;
  bool point = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!is_digit(c)) break;
    if (digits.empty() && c == '0') {
      if (point) --k;
      continue;
    }
    if (!point) ++k;
    if (digits.size() < kMaxDigits) {
      digits += c;
    } else if (c != '0') {
      sticky = true;
    }
  }
  // A mantissa without a digit other than 0 is zero, whatever follows.
  if (digits.empty()) return 0.0;

  long long exponent = 0;
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    ++pos;
    const bool exponent_negative = pos < text.size() && text[pos] == '-';
    if (exponent_negative) ++pos;
    for (; pos < text.size() && is_digit(text[pos]); ++pos) {
      exponent = std::min(exponent * 10 + (text[pos] - '0'), kExponentCap);
    }
    if (exponent_negative) exponent = -exponent;
  }

  const double infinity = std::numeric_limits<double>::infinity();
  const long long scale = k + exponent;
  // 0.d... x 10^scale lies in [10^(scale-1), 10^scale).
  if (scale > 310) return negative ? -infinity : infinity;
  if (scale < -324) return 0.0;

  if (sticky) digits += '1';
  // Written without a decimal point, the text reads the same in every locale.
  const std::string normalized =
      digits + 'e' + std::to_string(scale - static_cast<long long>(digits.size()));
  double magnitude = 0.0;
  const auto [end, error] =
      std::from_chars(normalized.data(), normalized.data() + normalized.size(), magnitude);
  if (error == std::errc::result_out_of_range) {
    if (scale <= 0) return 0.0;
    magnitude = infinity;
  }
  return negative ? -magnitude : magnitude;
}

void parse_entry(const std::string& entry_line, float& entered_value, std::int16_t& command_code) {
  entered_value = 1.0f;
  command_code = CMD_NONE;

  std::string text;
  for (const char c : entry_line) {
    if (kIgnored.find(c) == std::string_view::npos) text += c;
  }
  if (text.empty()) {
    command_code = CMD_EMPTY;
    return;
  }

  std::string_view number = text;
  if (kBareNumberStart.find(text.front()) == std::string_view::npos) {
    command_code = letter_code(text.front());
    if (command_code == CMD_INVALID || command_code == CMD_COLOR || command_code == CMD_HELP) {
      return;
    }
    number.remove_prefix(1);
    if (number.empty()) return;
  }
  if (number.find_first_not_of(kNumberChars) != std::string_view::npos) {
    command_code = CMD_INVALID;
    return;
  }

  const double value = convert_number(number);
  if (!(std::fabs(value) < kSingleOverflow)) {
    command_code = CMD_INVALID;
    return;
  }
  const auto single = static_cast<float>(value);
  // A tiny negative number that became -0 in single is zero, not below zero.
  entered_value = std::fabs(single);
  if (single < 0.0f) command_code = static_cast<std::int16_t>(command_code - CMD_NEGATIVE_OFFSET);
}

}  // namespace korvin
