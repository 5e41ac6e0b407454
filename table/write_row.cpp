// Writing korvin-table's rows.

#include <charconv>
#include <cmath>
#include <cstdint>

#include "table/limits.h"
#include "table/row_text.h"
#include "table/shortest_float.h"
#include "table/table.h"

namespace {

// The longest shortest text of a double: "-2.2250738585072014e-308".
constexpr std::size_t kMaxShortestDoubleLength = 24;

// A row of text is at most 10 singles, 3 doubles, 2 codes of 6 characters,
// the failed limits of 4 equations and 19 separators.
constexpr std::size_t kRowTextSize = 10 * kMaxShortestFloatLength + 3 * kMaxShortestDoubleLength +
                                     2 * 6 + kAllEquations * kMaxFailuresLength + 19;

// The shortest text that reads back to the same single, or nothing; then a
// comma.
char* put_field(char* p, bool present, float v) {
  if (present) p = put_shortest(p, v);
  *p = ',';
  return p + 1;
}

// The shortest text that reads back to the same double, or nothing; then a
// comma.
char* put_field(char* p, bool present, double v) {
  if (present) p = std::to_chars(p, p + kMaxShortestDoubleLength, v).ptr;
  *p = ',';
  return p + 1;
}

// A percentage to four decimals, trailing zeros dropped ("0.55", "0.7336",
// "1"): an uncertainty needs no more, and 0.7 - 0.15 reads 0.55, not
// 0.5499999999999999. Values beyond the plain range take the shortest text.
char* put_percent(char* p, double v) {
  if (!(v >= 0 && v < 1e9)) return std::to_chars(p, p + kMaxShortestDoubleLength, v).ptr;
  // Half up: v * 10^4 + 0.5 is exact enough below 10^13 not to round twice.
  const auto n = static_cast<std::uint64_t>(v * 10000 + 0.5);
  if (n < 100000) {
    *p++ = static_cast<char>('0' + n / 10000);
  } else {
    p = std::to_chars(p, p + kMaxShortestDoubleLength, n / 10000).ptr;
  }
  unsigned fraction = static_cast<unsigned>(n % 10000);
  if (fraction == 0) return p;
  int digits = 4;
  for (; fraction % 10 == 0; fraction /= 10) --digits;
  *p++ = '.';
  for (int i = digits - 1; i >= 0; --i, fraction /= 10)
    p[i] = static_cast<char>('0' + fraction % 10);
  return p + digits;
}

char* put_code(char* p, std::int16_t code, char sep) {
  p = std::to_chars(p, p + 6, code).ptr;
  *p = sep;
  return p + 1;
}

char* put_input_field(char* p, bool present, float v, const FieldText& decimal) {
  if (present && decimal.digits != 0) {
    p = put_shortest_decimal(p, std::signbit(v), decimal.digits, decimal.exponent);
    *p = ',';
    return p + 1;
  }
  return put_field(p, present, v);
}

}  // namespace

void write_row_fields(const TableRow& row, const RowResult& result,
                      const FieldText (&text)[kFieldCount], std::string& out) {
  char buf[kRowTextSize];
  char* p = buf;
  p = put_input_field(p, true, row.beta, text[0]);
  p = put_input_field(p, true, row.diameter_in_mm ? row.diameter_field : row.diameter, text[1]);
  p = put_input_field(p, true, row.reynolds, text[2]);
  p = put_input_field(p, row.has_measured, row.measured, text[3]);
  for (int e = 0; e < kHistoricCount; ++e) p = put_field(p, result.has_cd[e], result.cd[e]);
  p = put_field(p, result.has_cd_iso2003, result.cd_iso2003);
  for (int e = 0; e < kHistoricCount; ++e) {
    p = put_field(p, result.has_residual[e], result.residual[e]);
  }
  p = put_field(p, result.has_residual_iso2003, result.residual_iso2003);
  p = put_code(p, result.status_api1990, ',');
  p = put_code(p, result.status_api1985_asme1984, ',');
  for (int e = 0; e < kAllEquations; ++e) {
    p = put_failures(p, result.failed_limits, e);
    *p++ = ',';
  }
  if (result.has_uncertainty_iso2003) {
    p = put_percent(p, result.uncertainty_iso2003);
  }
  *p++ = '\n';
  out.append(buf, static_cast<std::size_t>(p - buf));
}

void write_row(const TableRow& row, const RowResult& result, std::string& out) {
  const FieldText text[kFieldCount];
  write_row_fields(row, result, text, out);
}
