#pragma once
// Numbers of korvin-table's input: a plain decimal with optional sign and
// exponent, C locale, read to the nearest single and the nearest double. One
// scan of the text gives its grammar, its digits and the decimal exponent of
// its first significant digit; the short decimals of everyday data are then
// read from those digits directly, every other text by from_chars.
//   "0.35" -> 0.35f, 0.35   "1e-50" -> 0.0f, 1e-50   "1e39" -> kBeyondSingle
//   "inf", "nan", "0x10", " 1" -> kNotNumber

#include <cstdint>
#include <string_view>

namespace korvin {

enum class NumberRead { kOk, kNotNumber, kBeyondSingle };

// The shortest decimal of an input field, digits * 10^exponent, where the
// reader saw that its text is one (digits 0: not known).
struct FieldDecimal {
  std::uint32_t digits = 0;
  int exponent = 0;
};

// What one scan of a text tells of it.
struct DecimalScan {
  bool valid = false;  // the grammar of a plain decimal
  bool negative = false;
  bool plus = false;  // a leading '+', which from_chars does not take
  // At most 19 digits (leading zeros included) and an exponent of at most 4
  // digits: then the value is exactly m * 10^exponent.
  bool short_form = false;
  std::uint64_t m = 0;
  int exponent = 0;
  // Tells an overflow from an underflow where the value leaves a range.
  long long first_digit_exponent = 0;
};

DecimalScan scan_decimal(std::string_view text);

// A magnitude too small for a single reads as zero (and the double as zero
// below the double range); one too large for a single is kBeyondSingle.
NumberRead read_number(std::string_view text, const DecimalScan& scan, float& value,
                       double& nearest, FieldDecimal& decimal);
NumberRead read_number(std::string_view text, float& value, double& nearest);
NumberRead read_number(std::string_view text, float& value);

}  // namespace korvin
