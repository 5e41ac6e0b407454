/*
 * Turns a fault into a compact number to count by, a message that says what is wrong, and a hint
 * at the likely cause. fault_of_key undoes fault_key, so a caller can keep counts by number alone
 * and rebuild the fault for fault_label and fault_hint. The hint also needs to know how the input
 * was read, since the separator in use and the presence of a header change the likely cause. No
 * state is kept between calls.
 */
#include "table/read/row_fault.h"

namespace korvin {
namespace {

// Indexed by RowFault::field, so the order must match the numbers given there.
constexpr const char* kFieldNames[] = {"beta", "diameter", "reynolds", "measured"};
constexpr int kFieldSlots = 5;  // the four fields and none

std::string field_name(int field) {
  return field >= 0 && field < 4 ? kFieldNames[field] : "a field";
}

std::string separator_name(char separator) {
  switch (separator) {
    case '\t':
      return "a tab";
    case ',':
      return "a comma";
    case ';':
      return "a semicolon";
    default:
      return std::string("'") + separator + "'";
  }
}

}  // namespace

// Packs kind and field into one number: kNotNumber (1) on diameter (1) gives 1 * 5 + 1 = 6, and
// kNotUtf8 (8) without a field gives 8 * 5 + 4 = 44. A field outside 0 to 3 takes the last slot,
// so it shares the key of no field.
std::uint16_t fault_key(const RowFault& fault) {
  const int field = fault.field >= 0 && fault.field < 4 ? fault.field : 4;
  return static_cast<std::uint16_t>(static_cast<int>(fault.kind) * kFieldSlots + field);
}

// Expects a key that fault_key made, as the quotient is cast to FaultKind without a range check.
// Key 44 gives kind 8 and slot 4, which becomes kNoField again.
RowFault fault_of_key(std::uint16_t key) {
  RowFault fault;
  fault.kind = static_cast<FaultKind>(key / kFieldSlots);
  const int field = key % kFieldSlots;
  fault.field = field == 4 ? kNoField : field;
  return fault;
}

std::string fault_label(const RowFault& fault) {
  const std::string name = field_name(fault.field);
  switch (fault.kind) {
    case FaultKind::kFieldCount:
      return "the row has another number of fields";
    case FaultKind::kNotNumber:
      return name + " is not a number";
    case FaultKind::kDecimalComma:
      return name + " is not a number (it has a decimal comma)";
    case FaultKind::kBeyondSingle:
      return name + " is beyond single precision";
    case FaultKind::kEmpty:
      return name + " is empty";
    case FaultKind::kMissing:
      return name + " is missing";
    case FaultKind::kQuotes:
      return "a quote does not close, or text follows it";
    case FaultKind::kTooLong:
      return "the line is too long";
    case FaultKind::kNotUtf8:
      return "the line is not UTF-8";
    case FaultKind::kJson:
      return "the line is not a JSON object";
    case FaultKind::kRawRow:
      return "the raw row cannot be reduced";
    case FaultKind::kNoSolution:
      return "an equation has no solution for the row";
    case FaultKind::kOther:
      break;
  }
  // Reached for kOther. The switch has no default, so a compiler can warn when a new kind has no
  // label.
  return "the row cannot be read";
}

std::string fault_hint(const RowFault& fault, const ReadingContext& context) {
  switch (fault.kind) {
    case FaultKind::kFieldCount:
      // The conditional parts need their parentheses because + binds tighter than ?:. With a comma
      // as separator, an unquoted 0,35 counts as two fields, hence the extra remark.
      return "the fields were cut at " + separator_name(context.separator) +
             "; if the file uses another separator, name it with --delimiter=C" +
             (context.separator == ',' ? " (unquoted decimal commas split numbers too)" : "") +
             (context.header ? "" : ", or give the columns a header line");
    case FaultKind::kDecimalComma:
      return "the numbers have a decimal comma; read them with --decimal-comma" +
             std::string(context.separator == ',' ? " and name the separator with --delimiter=C"
                                                  : "");
    case FaultKind::kNotNumber:
    case FaultKind::kEmpty:
    case FaultKind::kMissing:
      // These three kinds share a hint: with a header the wrong column may have been matched,
      // without one the column names themselves may have been read as values.
      return context.header
                 ? "the column taken as " + field_name(fault.field) +
                       " may be the wrong one; name the columns with --columns "
                       "beta=NAME,diameter=NAME,reynolds=NAME"
                 : "the first line may be a header that was read as a row (a header that names "
                   "beta, diameter and reynolds may hold numbers too); or name the columns with "
                   "--columns";
    case FaultKind::kNotUtf8:
      return "the file is not UTF-8; convert it first, e.g. iconv -f WINDOWS-1252 -t UTF-8";
    case FaultKind::kJson:
      return "the input was read as JSON Lines; name its format with --input-format=csv|tsv|jsonl";
    case FaultKind::kQuotes:
      return "quotes in the file do not pair up; a line break inside quotes is not read";
    case FaultKind::kRawRow:
      return "check the raw columns and the units their names give (a unit in brackets, as "
             "dp [mbar], or SI)";
    case FaultKind::kNoSolution:
      return "check the given quantities and their units: an equation found no flow, "
             "differential pressure or bore for them";
    case FaultKind::kBeyondSingle:
    case FaultKind::kTooLong:
    case FaultKind::kOther:
      break;
  }
  return "check the first rows of the file";
}

}  // namespace korvin
