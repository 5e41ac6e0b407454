#pragma once
// The fields of a record written straight into it, without a cell between:
// the same bytes as write_record of the same cells (record_format.h), laid
// out in a buffer on the stack that the record appends in one piece.
//   put_single(p, w, true, 0.35f) -> "0.35" (CSV with a decimal comma: "0,35")
//   put_single(p, w, false, 0)    -> ""     (JSON Lines: "null")

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "table/evaluate/limits.h"
#include "table/write/csv_style.h"
#include "table/write/record_format.h"
#include "table/write/shortest_float.h"

namespace korvin {

// A record being laid out: what has no fixed room (a carried text, a long
// input number, limits that the style must quote) is appended to out where
// it stands, after what buf holds.
struct RowWriter {
  const RecordLayout& layout;
  std::string& out;
  char* buf;
  bool json;
  bool decimal_comma;
  char mark;          // the decimal mark of the output
  bool limits_as_is;  // limits_as_is(layout)
  char separator;     // between the fields of CSV and TSV
  // The input numbers hold no decimal mark but the output's (a point): their
  // texts are copied without looking for another.
  bool echo_as_is;

  // The start of field i, which is in one piece of the layout. (Storing
  // CSV's separator alone, behind a test of the format, saved instructions
  // but cost JSON Lines 4 % of its time.)
  char* start(char* p, std::size_t i) const { return layout.put_start(p, i); }

  // Appends buf up to p; returns buf, where the laying out goes on.
  char* flush(char* p) const {
    out.append(buf, static_cast<std::size_t>(p - buf));
    return buf;
  }
  // The end of a number written from start, its point made the output's mark.
  char* number(char* start, char* end) const {
    if (decimal_comma) use_decimal_comma(start, end);
    return end;
  }
};

// Input numbers up to this length are laid out in the buffer.
inline constexpr std::size_t kMaxEchoedInBuffer = 32;

// The room a field's value takes in the buffer at most: a number (written in
// pieces of fixed size), a code, an input number, or the limits in quotes.
inline constexpr std::size_t kValueRoom =
    std::max({kShortestRoom, std::size_t{24}, kMaxEchoedInBuffer + 1, kMaxFailuresLength + 2});

// Each writes a field's value at p, which has room for kValueRoom, and
// returns its end (buf where it appended to out). Absent or not finite: an
// empty field.
inline char* put_single(char* p, const RowWriter& w, bool present, float v) {
  if (!present || !std::isfinite(v)) return w.layout.put_empty(p);
  return w.number(p, put_shortest(p, v));
}

inline char* put_double(char* p, const RowWriter& w, bool present, double v) {
  if (!present || !std::isfinite(v)) return w.layout.put_empty(p);
  return w.number(p, put_shortest(p, v));
}

// An input number as it was written (echo_number.h).
char* put_echoed(char* p, const RowWriter& w, std::string_view written);

// A status code.
char* put_code(char* p, long long code);

// A figure given to four decimals, as set_ten_thousandths makes its cell.
char* put_ten_thousandths_field(char* p, const RowWriter& w, bool present, double v);

// Whether the conditions of the limits, whatever a row fails, are written as
// they stand in the layout's style (no separator among their characters).
bool limits_as_is(const RecordLayout& layout);

}  // namespace korvin
