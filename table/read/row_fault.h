#pragma once
// What is wrong with a rejected row, without the row's own values: the key
// by which repeated messages are counted and by which a run that rejects
// every row says what the likely cause is.
//   {kNotNumber, field 1}  -> label "diameter is not a number"

#include <cstdint>
#include <string>

namespace korvin {

enum class FaultKind : std::uint8_t {
  kFieldCount,    // not as many fields as the header (or the positional layout) has
  kNotNumber,     // a needed field is no number
  kDecimalComma,  // the same, and the field has a decimal comma
  kBeyondSingle,  // a number beyond single precision
  kEmpty,         // a needed field is empty
  kMissing,       // a needed field holds a missing-value marker
  kQuotes,        // a quote that does not close, or text after one
  kTooLong,       // the line is longer than the reader takes
  kNotUtf8,       // the line is not UTF-8
  kJson,          // a JSON Lines line that is no JSON object
  kRawRow,        // a raw calibration row that cannot be reduced
  kNoSolution,    // an equation has no solution for a row to be solved
  kOther,
};

// kNoField: the fault is the row's as a whole.
inline constexpr int kNoField = -1;

struct RowFault {
  FaultKind kind = FaultKind::kOther;
  int field = kNoField;  // 0 beta, 1 diameter, 2 reynolds, 3 measured
};

// A small number that tells faults apart: same fault, same key.
std::uint16_t fault_key(const RowFault& fault);
RowFault fault_of_key(std::uint16_t key);

// "diameter is not a number", "the line is not UTF-8".
std::string fault_label(const RowFault& fault);

// How the input was read, for the hint.
struct ReadingContext {
  char separator = ',';
  bool header = false;
  bool decimal_comma = false;
};

// When every row is rejected for this fault: the likely cause and the option
// that deals with it.
std::string fault_hint(const RowFault& fault, const ReadingContext& context);

}  // namespace korvin
