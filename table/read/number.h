#pragma once
// Numbers of korvin-table's input: a plain decimal with optional sign and
// exponent, C locale, read to the nearest single and the nearest double. One
// scan of the text gives its grammar, its digits and the decimal exponent of
// its first significant digit; the short decimals of everyday data are then
// read from those digits directly, every other text by from_chars.
//   "0.35" -> 0.35f, 0.35   "1e-50" -> 0.0f, 1e-50   "1e39" -> kBeyondSingle
//   "inf", "nan", "0x10", " 1" -> kNotNumber

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvin {

enum class NumberRead { kOk, kNotNumber, kBeyondSingle };

// The shortest decimal of an input field, digits * 10^exponent (digits 0:
// not known), for a writer without the field's text. The reader leaves it
// unknown: it keeps each field's own text, which the output echoes.
struct FieldDecimal {
  std::uint32_t digits = 0;
  int exponent = 0;
};

// What the one scan of a text tells of it.
struct DecimalScan {
  bool valid;  // the grammar of a plain decimal
  bool negative;
  bool plus;  // a leading '+', which from_chars does not take
  // At most 19 digits (leading zeros included) and an exponent of at most 4
  // digits: then the value is exactly m * 10^exponent.
  bool short_form;
  std::uint64_t m;
  int exponent;
  // Where the digits stand in the text: the integer part ends where the
  // fraction begins, but for the point.
  std::size_t integer_end;
  std::size_t fraction_begin;
  std::size_t digits_end;
  long long capped_exponent;  // the exponent as written, at most 10^7 in magnitude
};

// A magnitude too small for a single reads as zero (and the double as zero
// below the double range); one too large for a single is kBeyondSingle. scan,
// where given, gets what the scan of text told, for a caller that needs more
// of the text.
NumberRead read_number(std::string_view text, float& value, double& nearest,
                       DecimalScan* scan = nullptr);
NumberRead read_number(std::string_view text, float& value);

// The single that read_number gives for the shortest text of the double v,
// found without the text (v is then the double it gives); false where only
// the text can tell (v halfway between two singles, or beyond the normal
// singles).
//   0.4692788229948357 -> true, 0.46927882f   1e-40 -> false
bool single_of_shortest_text(double v, float& single);

}  // namespace korvin
