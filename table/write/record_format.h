#pragma once
// Output records in the three formats, driven by a list of named cells:
//   CSV (RFC 4180): a text is quoted only where it needs it, i.e. when it
//     holds a comma, a quote, a CR or LF, or begins or ends with a blank;
//   TSV: fields joined by tabs; a tab, CR, LF or backslash inside a text is
//     written \t, \r, \n or \\, so that every record is one line;
//   JSON Lines: one object per record, names as keys, numbers as JSON numbers,
//     an empty cell as null, a text as a string (a byte that is no UTF-8 as
//     U+FFFD).
//   {"beta", single 0.35}, {"measured", empty}, {"id", text "P 1"}
//     csv: 0.35,,P 1   tsv: 0.35<TAB><TAB>P 1   jsonl: {"beta":0.35,"measured":null,"id":"P 1"}
// CSV may have another separator and a decimal comma (csv_style.h); an input
// number is written back as it was written (echo_number.h).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "table/write/csv_style.h"
#include "table/write/shortest_float.h"

namespace korvin {

enum class OutputFormat { kCsv, kTsv, kJsonLines };

// kNumberText: an input number, written back as its text was written.
enum class CellKind : std::uint8_t { kEmpty, kSingle, kDouble, kCode, kText, kNumberText };

struct RecordStyle {
  OutputFormat format = OutputFormat::kCsv;
  CsvStyle csv;  // for CSV only
};

struct OutputCell {
  CellKind kind = CellKind::kEmpty;
  // kSingle, kDouble: its shortest decimal digits * 10^exponent where already
  // known (digits 0: not known), as put_shortest_decimal takes them.
  std::uint32_t digits = 0;
  int exponent = 0;
  float single = 0;
  double real = 0;
  long long code = 0;
  std::string_view text;
};

// Set a cell in place (in a row, the way that costs least), or make one.
inline void set_single(OutputCell& c, bool present, float v) {
  c.kind = present ? CellKind::kSingle : CellKind::kEmpty;
  c.single = v;
  c.digits = 0;
}

inline void set_double(OutputCell& c, bool present, double v) {
  c.kind = present ? CellKind::kDouble : CellKind::kEmpty;
  c.real = v;
  c.digits = 0;
}

// A figure given to four decimals: the double std::round(v * 10000) / 10000,
// its digits known (its whole ten-thousandths) where that is shortest.
inline void set_ten_thousandths(OutputCell& c, bool present, double v) {
  set_double(c, present, std::round(v * 10000) / 10000);
  if (present) ten_thousandths_digits(v, c.digits, c.exponent);
}

inline void set_code(OutputCell& c, long long code) {
  c.kind = CellKind::kCode;
  c.code = code;
}

inline void set_text(OutputCell& c, std::string_view text) {
  c.kind = CellKind::kText;
  c.text = text;
}

inline void set_number_text(OutputCell& c, bool present, std::string_view text) {
  c.kind = present ? CellKind::kNumberText : CellKind::kEmpty;
  c.text = text;
}

inline OutputCell single_cell(bool present, float v) {
  OutputCell c;
  set_single(c, present, v);
  return c;
}

inline OutputCell double_cell(bool present, double v) {
  OutputCell c;
  set_double(c, present, v);
  return c;
}

inline OutputCell code_cell(long long code) {
  OutputCell c;
  set_code(c, code);
  return c;
}

inline OutputCell text_cell(std::string_view text) {
  OutputCell c;
  set_text(c, text);
  return c;
}

// "csv", "tsv" or "jsonl"; false for any other name.
bool parse_output_format(std::string_view name, OutputFormat& format);

// The line of names that heads CSV and TSV; nothing for JSON Lines.
void write_header_line(const RecordStyle& style, const std::vector<std::string>& names,
                       std::string& out);

// How each field of a record starts in a style, decided once for a list of
// names: its separator, or in JSON its key, escaped once. A start is kept in
// a piece of fixed size, so that a row copies it without a loop:
//   CSV:  field 0 ""            field 1 ","
//   JSON: field 0 "\"beta\":"   field 1 ",\"diameter\":"
class RecordLayout {
 public:
  // Starts up to this length are kept in one piece (every computed
  // column's); a longer one (a carried column's long name) is appended.
  static constexpr std::size_t kPieceRoom = 32;

  RecordLayout() : RecordLayout(RecordStyle{}, {}) {}
  RecordLayout(const RecordStyle& style, const std::vector<std::string>& names);

  const RecordStyle& style() const { return style_; }
  bool json() const { return style_.format == OutputFormat::kJsonLines; }
  bool decimal_comma() const {
    return style_.format == OutputFormat::kCsv && style_.csv.decimal_comma;
  }
  // What stands between the fields of CSV and TSV.
  char separator() const {
    return style_.format == OutputFormat::kCsv ? style_.csv.separator : '\t';
  }
  std::size_t size() const { return pieces_.size(); }
  bool has_piece(std::size_t i) const { return pieces_[i].length <= kPieceRoom; }
  // At p, which has room for kPieceRoom bytes; returns the end.
  char* put_start(char* p, std::size_t i) const {
    std::memcpy(p, pieces_[i].text, kPieceRoom);
    return p + pieces_[i].length;
  }
  const std::string& start(std::size_t i) const { return starts_[i]; }
  // An empty field: nothing, or null in JSON. At p, which has room for 4.
  char* put_empty(char* p) const {
    std::memcpy(p, json() ? "null" : "\0\0\0\0", 4);
    return p + (json() ? 4 : 0);
  }
  // A text field's value, quoted or escaped as the style needs, appended.
  void append_text(std::string_view text, std::string& out) const;
  // Whether every text made of these characters is written as it stands, in
  // JSON between its quotes: no separator, quote, escape or blank among them.
  bool writes_as_is(std::string_view characters) const;

 private:
  struct Piece {
    char text[kPieceRoom] = {};
    std::size_t length = 0;
  };
  RecordStyle style_;
  std::vector<std::string> starts_;
  std::vector<Piece> pieces_;
};

// One record of cells[0..layout.size()), with its line end.
void write_record(const RecordLayout& layout, const OutputCell* cells, std::string& out);

// The same for a record written once (a layout made for it).
void write_record(const RecordStyle& style, const std::vector<std::string>& names,
                  const OutputCell* cells, std::string& out);

// The same in plain CSV (comma, decimal point), TSV or JSON Lines.
inline void write_header_line(OutputFormat format, const std::vector<std::string>& names,
                              std::string& out) {
  write_header_line(RecordStyle{format, {}}, names, out);
}
inline void write_record(OutputFormat format, const std::vector<std::string>& names,
                         const OutputCell* cells, std::string& out) {
  write_record(RecordStyle{format, {}}, names, cells, out);
}

}  // namespace korvin
