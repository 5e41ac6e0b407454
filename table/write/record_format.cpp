/*
 * Turns a row of typed cells into one line of CSV, TSV or JSON Lines, and works out in advance
 * what stands before each field. A layout is built once from the style and the column names; the
 * record writers then walk cells and layout by the same index, so both must have the same order
 * and length. Numbers collect in a stack buffer while texts go straight to the output string, so
 * the buffer is emptied before each such text to keep the fields in order. Output is appended, and
 * what the string already holds stays.
 */
#include "table/write/record_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "table/read/text.h"
#include "table/read/utf8.h"
#include "table/write/echo_number.h"
#include "table/write/shortest_float.h"

namespace korvin {
namespace {

// Tab, carriage return, newline and backslash become two characters each, so a field cannot end
// its column or line early. The backslash has to be escaped too: otherwise a text holding a real
// backslash followed by t would read the same as an escaped tab.
void put_tsv_text(std::string_view text, std::string& out) {
  if (text.find_first_of("\t\r\n\\") == std::string_view::npos) {
    out += text;
    return;
  }
  for (const char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
}

// True when the text can stand between JSON quotes byte for byte. Bytes from 0x80 up are refused
// even when they are good UTF-8, because only the slow path checks their sequences.
bool is_plain_json(std::string_view text) {
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
  }
  return true;
}

void put_json_string(std::string_view text, std::string& out) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Names and ids are nearly always plain ASCII: taken whole.
  if (is_plain_json(text)) {
    out += text;
    out += '"';
    return;
  }
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      // A valid sequence is copied whole. A byte that starts none is replaced and only that byte
      // is skipped, so the loop always moves on and the next byte gets its own test.
      const Utf8Sequence seq = utf8_sequence(text.substr(i));
      if (seq.length == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
        ++i;
      } else {
        out += text.substr(i, seq.length);
        i += seq.length;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Must agree with put_number on what counts as a number: JSON writes null where this is false, and
// a cell accepted here but left unwritten there would leave a key without a value.
inline bool is_number(const OutputCell& cell) {
  switch (cell.kind) {
    case CellKind::kSingle:
      return std::isfinite(cell.single);
    case CellKind::kDouble:
      return std::isfinite(cell.real);
    case CellKind::kCode:
      return true;
    default:
      return false;
  }
}

// The longest text of a number: a double such as "-2.2250738585072014e-308".
constexpr std::size_t kMaxNumberLength = 32;
// The room a number is written into: the shortest text is stored in pieces
// of fixed size that may reach past its end.
constexpr std::size_t kNumberRoom = std::max(kMaxNumberLength, kShortestRoom);

// The text of a numeric cell at p, the same in every format (valid JSON
// numbers); returns its end. Any other cell, and a number that is not finite,
// writes nothing.
inline char* put_number(const OutputCell& cell, char* p) {
  switch (cell.kind) {
    case CellKind::kSingle:
      if (!std::isfinite(cell.single)) return p;
      // Digits other than zero are a decimal already known for the value, so the search for the
      // shortest text is skipped. They carry no sign, which is taken from the single.
      return cell.digits != 0
                 ? put_shortest_decimal(p, std::signbit(cell.single), cell.digits, cell.exponent)
                 : put_shortest(p, cell.single);
    case CellKind::kDouble:
      if (!std::isfinite(cell.real)) return p;
      // The sign is passed as positive here, so a double cell may have digits set only when its
      // value is not negative.
      return cell.digits != 0 ? put_shortest_decimal(p, false, cell.digits, cell.exponent)
                              : put_shortest(p, cell.real);
    case CellKind::kCode:
      return std::to_chars(p, p + kMaxNumberLength, cell.code).ptr;
    default:
      return p;
  }
}

}  // namespace

bool parse_output_format(std::string_view name, OutputFormat& format) {
  constexpr Named<OutputFormat> kNames[] = {{"csv", OutputFormat::kCsv},
                                            {"tsv", OutputFormat::kTsv},
                                            {"jsonl", OutputFormat::kJsonLines}};
  return find_named(kNames, name, format);
}

void write_header_line(const RecordStyle& style, const std::vector<std::string>& names,
                       std::string& out) {
  // JSON Lines has no header, since each record repeats the names as its keys.
  if (style.format == OutputFormat::kJsonLines) return;
  const bool csv = style.format == OutputFormat::kCsv;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += csv ? style.csv.separator : '\t';
    if (csv) {
      put_csv_text(names[i], style.csv, out);
    } else {
      put_tsv_text(names[i], out);
    }
  }
  out += '\n';
}

// Works out what precedes each field. For beta and diameter JSON gets "beta": and then
// ,"diameter": while CSV gets nothing and then its separator. The opening brace is not part of the
// first start; the record writers put it.
RecordLayout::RecordLayout(const RecordStyle& style, const std::vector<std::string>& names)
    : style_(style) {
  const char separator = this->separator();
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string start;
    if (style.format == OutputFormat::kJsonLines) {
      if (i > 0) start += ',';
      put_json_string(names[i], start);
      start += ':';
    } else if (i > 0) {
      start += separator;
    }
    Piece piece;
    piece.length = start.size();
    // A start too long for the fixed piece keeps its true length but no text there; writers then
    // take it from starts_.
    if (piece.length <= kPieceRoom) std::memcpy(piece.text, start.data(), piece.length);
    starts_.push_back(std::move(start));
    pieces_.push_back(piece);
  }
}

void RecordLayout::append_text(std::string_view text, std::string& out) const {
  switch (style_.format) {
    case OutputFormat::kCsv:
      put_csv_text(text, style_.csv, out);
      break;
    case OutputFormat::kTsv:
      put_tsv_text(text, out);
      break;
    case OutputFormat::kJsonLines:
      put_json_string(text, out);
      break;
  }
}

// Takes the characters as a set: true means that a text made up of them needs no quoting or
// escaping in this style. Blanks and line ends are refused for every format. For JSON the
// surrounding quotes are still the caller's to write.
bool RecordLayout::writes_as_is(std::string_view characters) const {
  for (const char c : characters) {
    if (is_blank(c) || c == '\r' || c == '\n') return false;
  }
  switch (style_.format) {
    case OutputFormat::kCsv:
      return characters.find_first_of(std::string{style_.csv.separator, '"'}) ==
             std::string_view::npos;
    case OutputFormat::kTsv:
      return characters.find('\\') == std::string_view::npos;
    case OutputFormat::kJsonLines:
      break;
  }
  return is_plain_json(characters);
}

namespace {

// A JSON object: each field starts with its piece of the layout (its key,
// escaped once), numbers and pieces laid out in a buffer on the stack.
void write_json_record(const RecordLayout& layout, const OutputCell* cells, std::string& out) {
  char buf[512];
  // The fullness test runs once per field, so a field starting at or before this point must still
  // have room for its piece, a number or null, and the closing brace and newline after the last
  // one.
  char* const room_end = buf + sizeof buf - kNumberRoom - RecordLayout::kPieceRoom - 4;
  char* p = buf;
  auto flush = [&] {
    out.append(buf, static_cast<std::size_t>(p - buf));
    p = buf;
  };
  *p++ = '{';
  // Read once: a store through p might be to the layout, for all the compiler knows.
  const std::size_t fields = layout.size();
  for (std::size_t i = 0; i < fields; ++i) {
    if (p > room_end) flush();
    if (layout.has_piece(i)) {
      p = layout.put_start(p, i);
    } else {
      flush();
      out += layout.start(i);
    }
    const OutputCell& cell = cells[i];
    if (cell.kind == CellKind::kText) {
      flush();
      put_json_string(cell.text, out);
    } else if (cell.kind == CellKind::kNumberText) {
      flush();
      put_echoed_number(cell.text, '.', true, out);
    } else if (is_number(cell)) {
      p = put_number(cell, p);
    } else {
      // A missing or non-finite value still needs a token after its key, and JSON has none for NaN
      // or infinity.
      std::memcpy(p, "null", 4);
      p += 4;
    }
  }
  *p++ = '}';
  *p++ = '\n';
  flush();
}

}  // namespace

void write_record(const RecordLayout& layout, const OutputCell* cells, std::string& out) {
  const RecordStyle& style = layout.style();
  if (style.format == OutputFormat::kJsonLines) {
    write_json_record(layout, cells, out);
    return;
  }
  // Numbers, most of every row, are laid out in a buffer on the stack and
  // appended in one piece; texts are rare and appended where they stand.
  const bool csv = style.format == OutputFormat::kCsv;
  const char separator = csv ? style.csv.separator : '\t';
  const bool decimal_comma = csv && style.csv.decimal_comma;
  const char mark = decimal_comma ? ',' : '.';
  char buf[512];
  // The two spare bytes hold the separator of the next field, which is stored before the fullness
  // test, or the final newline.
  char* const room_end = buf + sizeof buf - kNumberRoom - 2;
  char* p = buf;
  const std::size_t fields = layout.size();
  for (std::size_t i = 0; i < fields; ++i) {
    if (i > 0) *p++ = separator;
    const OutputCell& cell = cells[i];
    if (cell.kind == CellKind::kText) {
      out.append(buf, static_cast<std::size_t>(p - buf));
      p = buf;
      if (csv) {
        put_csv_text(cell.text, style.csv, out);
      } else {
        put_tsv_text(cell.text, out);
      }
      continue;
    }
    // An input number longer than the room reserved for one goes straight to the string, like a
    // text.
    if (cell.kind == CellKind::kNumberText && cell.text.size() > kMaxNumberLength) {
      out.append(buf, static_cast<std::size_t>(p - buf));
      p = buf;
      put_echoed_number(cell.text, mark, false, out);
      continue;
    }
    if (p > room_end) {
      out.append(buf, static_cast<std::size_t>(p - buf));
      p = buf;
    }
    char* const start = p;
    // A cell without a value writes nothing here, which leaves an empty field between its
    // separators.
    p = cell.kind == CellKind::kNumberText ? put_echoed_number(cell.text, mark, p)
                                           : put_number(cell, p);
    // Runs from this number's start only, so 0.35 becomes 0,35 and the fields before it are not
    // touched.
    if (decimal_comma) use_decimal_comma(start, p);
  }
  *p++ = '\n';
  out.append(buf, static_cast<std::size_t>(p - buf));
}

// Builds a layout for this single record; for many rows, keep one layout and call the other
// overload.
void write_record(const RecordStyle& style, const std::vector<std::string>& names,
                  const OutputCell* cells, std::string& out) {
  write_record(RecordLayout(style, names), cells, out);
}

}  // namespace korvin
