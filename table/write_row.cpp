// Writing korvin-table's rows.

#include <charconv>
#include <cmath>

#include "table/row_text.h"
#include "table/shortest_float.h"
#include "table/table.h"

namespace {

// A row of text is at most 10 reals, 2 codes of 6 characters and 12
// separators.
constexpr std::size_t kRowTextSize = 10 * kMaxShortestFloatLength + 2 * 6 + 12;

// The shortest text that reads back to the same single, or nothing; then a
// comma.
char* put_field(char* p, bool present, float v) {
  if (present) p = put_shortest(p, v);
  *p = ',';
  return p + 1;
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
  p = put_input_field(p, true, row.diameter, text[1]);
  p = put_input_field(p, true, row.reynolds, text[2]);
  p = put_input_field(p, row.has_measured, row.measured, text[3]);
  for (int e = 0; e < kEquationCount; ++e) p = put_field(p, result.has_cd[e], result.cd[e]);
  for (int e = 0; e < kEquationCount; ++e) {
    p = put_field(p, result.has_residual[e], result.residual[e]);
  }
  p = put_code(p, result.status_api1990, ',');
  p = put_code(p, result.status_api1985_asme1984, '\n');
  out.append(buf, static_cast<std::size_t>(p - buf));
}

void write_row(const TableRow& row, const RowResult& result, std::string& out) {
  const FieldText text[kFieldCount];
  write_row_fields(row, result, text, out);
}
