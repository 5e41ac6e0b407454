// Any line through parse_entry: it returns (Q and q aside, which end the
// program and are skipped here), with a code from its table and a finite,
// non-negative entered_value; and where a number is converted, the value is
// the nearest single to what the C library's strtod reads from the number's
// leading numeral, so the parser's own conversion is checked against an
// independent one.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "entry/parse_entry.h"
#include "fuzz/check.h"

namespace korvin {

namespace {

constexpr std::string_view kIgnored = " =";
constexpr std::string_view kBareNumberStart = "0123456789.-";
constexpr std::string_view kNumberChars = "0123456789.-Ee";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool in_table(std::int16_t code) {
  switch (code) {
    case 1:
    case 2:
    case 0:
    case -10:
    case 3:
    case 4:
    case -1:
    case -2:
    case -3:
    case -4:
    case -11:
    case -12:
    case -13:
    case -14:
      return true;
    default:
      return false;
  }
}

// Codes on which the command cycle does not act: it shows the error instead.
bool turned_away(std::int16_t code) { return code == 0 || code == 1 || code == 2 || code == -10; }

std::int16_t letter_code(char c) {
  switch (c) {
    case 'B':
    case 'b':
      return CMD_BETA;
    case 'D':
    case 'd':
      return CMD_DIAMETER;
    case 'R':
    case 'r':
      return CMD_REYNOLDS;
    case 'M':
    case 'm':
      return CMD_MEASURED;
    default:
      return CMD_INVALID;
  }
}

// The leading numeral of a number part: "-"? digits with at most one point,
// then "E" or "e", "-"? and digits, where an exponent without digits counts
// as none. Empty when the mantissa holds no digit (the value is then 0).
std::string leading_numeral(std::string_view number) {
  std::size_t i = 0;
  if (i < number.size() && number[i] == '-') ++i;
  bool point = false;
  bool digit = false;
  for (; i < number.size(); ++i) {
    if (is_digit(number[i])) {
      digit = true;
    } else if (number[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digit) return {};
  std::string numeral(number.substr(0, i));
  if (i < number.size() && (number[i] == 'E' || number[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < number.size() && number[j] == '-') ++j;
    const std::size_t first_digit = j;
    while (j < number.size() && is_digit(number[j])) ++j;
    if (j > first_digit) numeral += number.substr(i, j - i);
  }
  return numeral;
}

double strtod_of(const std::string& numeral) {
  if (numeral.empty()) return 0.0;
  char* end = nullptr;
  const double value = std::strtod(numeral.c_str(), &end);
  FUZZ_CHECK(end == numeral.c_str() + numeral.size(), "strtod stopped early in \"%s\"",
             numeral.c_str());
  return value;
}

void check_number(std::string_view number, std::int16_t base, float value, std::int16_t code) {
  if (number.find_first_not_of(kNumberChars) != std::string_view::npos) {
    FUZZ_CHECK(code == CMD_INVALID, "a character outside the number set gave code %d", code);
    return;
  }
  const auto single = static_cast<float>(strtod_of(leading_numeral(number)));
  if (std::isinf(single)) {
    FUZZ_CHECK(turned_away(code), "a number beyond single precision gave code %d", code);
    return;
  }
  const std::int16_t expected = single < 0.0f ? base - CMD_NEGATIVE_OFFSET : base;
  FUZZ_CHECK(code == expected, "code %d, expected %d", code, expected);
  FUZZ_CHECK(value == std::fabs(single), "value %a, strtod gives %a", static_cast<double>(value),
             static_cast<double>(single));
}

void check(const std::string& line, float value, std::int16_t code) {
  FUZZ_CHECK(in_table(code), "code %d is not in the table", code);
  FUZZ_CHECK(std::isfinite(value) && !std::signbit(value), "value %a", static_cast<double>(value));
  if (code == CMD_EMPTY || code == CMD_INVALID || code == CMD_COLOR || code == CMD_HELP) {
    FUZZ_CHECK(value == 1.0f, "code %d with value %a", code, static_cast<double>(value));
  }
  if (code <= CMD_NONE - CMD_NEGATIVE_OFFSET) {
    FUZZ_CHECK(value > 0.0f, "zero is not below zero, yet code %d", code);
  }

  std::string text;
  for (const char c : line) {
    if (kIgnored.find(c) == std::string_view::npos) text += c;
  }
  if (text.empty()) {
    FUZZ_CHECK(code == CMD_EMPTY, "a line of blanks and equal signs gave code %d", code);
    return;
  }
  const char first = text.front();
  if (kBareNumberStart.find(first) != std::string_view::npos) {
    check_number(text, CMD_NONE, value, code);
  } else if (first == 'C' || first == 'c') {
    FUZZ_CHECK(code == CMD_COLOR, "C gave code %d", code);
  } else if (first == 'H' || first == 'h') {
    FUZZ_CHECK(code == CMD_HELP, "H gave code %d", code);
  } else if (letter_code(first) == CMD_INVALID) {
    FUZZ_CHECK(code == CMD_INVALID, "'%c' is no command letter, yet code %d", first, code);
  } else if (text.size() == 1) {
    FUZZ_CHECK(code == letter_code(first) && value == 1.0f, "a letter alone gave code %d, %a", code,
               static_cast<double>(value));
  } else {
    check_number(std::string_view(text).substr(1), letter_code(first), value, code);
  }
}

}  // namespace

}  // namespace korvin

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvin;
  const std::string line(reinterpret_cast<const char*>(data), size);
  // Q or q first ends the program, by design: std::exit inside a run would
  // end the fuzzer too (libFuzzer reports such an exit as a failure).
  const std::size_t first = line.find_first_not_of(kIgnored);
  if (first != std::string::npos && (line[first] == 'Q' || line[first] == 'q')) return 0;

  float value = -1.0f;
  std::int16_t code = 99;
  parse_entry(line, value, code);
  check(line, value, code);

  // Nothing survives from one call to the next.
  float again_value = -1.0f;
  std::int16_t again_code = 99;
  parse_entry(line, again_value, again_code);
  FUZZ_CHECK(again_code == code && std::memcmp(&again_value, &value, sizeof value) == 0,
             "a second parse of the same line differs");
  return 0;
}
