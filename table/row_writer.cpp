/*
 * Turns a header and records of cells into CSV, TSV or JSON Lines text, appended to the caller's
 * string without clearing it. A record goes cell by cell: finite numbers take one path shared by
 * all formats, while text goes through the escaping of its own format. A cell that is neither
 * becomes an empty field, or null in JSON. No state is kept between calls, so the caller must pass
 * the same format and names for the header and each record.
 */
#include "table/row_writer.h"

#include <charconv>
#include <cmath>

#include "table/shortest_float.h"
#include "table/utf8.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool csv_needs_quotes(std::string_view text) {
  // This must come first: front() and back() are undefined on an empty view.
  if (text.empty()) return false;
  if (is_blank(text.front()) || is_blank(text.back())) return true;
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

void put_csv_text(std::string_view text, std::string& out) {
  if (!csv_needs_quotes(text)) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    // An inner quote is doubled, so a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void put_tsv_text(std::string_view text, std::string& out) {
  // The backslash is escaped too, or a backslash followed by n in the text would look the same as
  // an escaped line feed.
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

void put_json_string(std::string_view text, std::string& out) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the comparison below.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const Utf8Sequence seq = utf8_sequence(text.substr(i));
      if (seq.length == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
        // Only one byte is skipped, so the next is judged afresh: C3 followed by x gives U+FFFD
        // and then x.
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

// Infinities and NaN are refused because JSON has no number for them.
bool is_number(const Cell& cell) {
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

// The text of a numeric cell, the same in every format (valid JSON numbers).
void put_number(const Cell& cell, std::string& out) {
  // Enough for a double, whose shortest text takes at most 24 characters, as in
  // -1.7976931348623157e+308.
  char buf[32];
  char* end = buf;
  switch (cell.kind) {
    case CellKind::kSingle:
      // Known digits carry no sign, so it comes from the single itself.
      end = cell.digits != 0
                ? put_shortest_decimal(buf, std::signbit(cell.single), cell.digits, cell.exponent)
                : put_shortest(buf, cell.single);
      break;
    case CellKind::kDouble:
      end = std::to_chars(buf, buf + sizeof buf, cell.real).ptr;
      break;
    case CellKind::kCode:
      end = std::to_chars(buf, buf + sizeof buf, cell.code).ptr;
      break;
    default:
      break;
  }
  out.append(buf, static_cast<std::size_t>(end - buf));
}

void put_delimited(const Cell& cell, OutputFormat format, std::string& out) {
  if (is_number(cell)) {
    put_number(cell, out);
  } else if (cell.kind == CellKind::kText) {
    if (format == OutputFormat::kCsv) {
      put_csv_text(cell.text, out);
    } else {
      put_tsv_text(cell.text, out);
    }
  }
}

}  // namespace

// The match is exact and case-sensitive; format is left alone when it fails.
bool parse_output_format(std::string_view name, OutputFormat& format) {
  struct Name {
    std::string_view name;
    OutputFormat format;
  };
  constexpr Name kNames[] = {{"csv", OutputFormat::kCsv},
                             {"tsv", OutputFormat::kTsv},
                             {"jsonl", OutputFormat::kJsonLines}};
  for (const Name& n : kNames) {
    if (n.name == name) {
      format = n.format;
      return true;
    }
  }
  return false;
}

void write_header_line(OutputFormat format, const std::vector<std::string>& names,
                       std::string& out) {
  if (format == OutputFormat::kJsonLines) return;
  const char separator = format == OutputFormat::kCsv ? ',' : '\t';
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += separator;
    put_delimited(text_cell(names[i]), format, out);
  }
  out += '\n';
}

// cells must point to at least names.size() cells, in the order of the names.
void write_record(OutputFormat format, const std::vector<std::string>& names, const Cell* cells,
                  std::string& out) {
  if (format == OutputFormat::kJsonLines) {
    out += '{';
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) out += ',';
      put_json_string(names[i], out);
      out += ':';
      if (is_number(cells[i])) {
        put_number(cells[i], out);
      } else if (cells[i].kind == CellKind::kText) {
        put_json_string(cells[i].text, out);
      } else {
        out += "null";
      }
    }
    out += "}\n";
    return;
  }
  const char separator = format == OutputFormat::kCsv ? ',' : '\t';
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Separators are written around empty fields too, keeping columns aligned: 1, NaN, 2 gives
    // 1,,2.
    if (i > 0) out += separator;
    put_delimited(cells[i], format, out);
  }
  out += '\n';
}
