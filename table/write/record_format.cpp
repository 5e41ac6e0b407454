#include "table/write/record_format.h"

#include <charconv>
#include <cmath>

#include "table/read/text.h"
#include "table/read/utf8.h"
#include "table/write/shortest_float.h"

namespace korvin {
namespace {

bool csv_needs_quotes(std::string_view text) {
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
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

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

// The text of a numeric cell at p, the same in every format (valid JSON
// numbers); returns its end. Any other cell, and a number that is not finite,
// writes nothing.
inline char* put_number(const OutputCell& cell, char* p) {
  switch (cell.kind) {
    case CellKind::kSingle:
      if (!std::isfinite(cell.single)) return p;
      return cell.digits != 0
                 ? put_shortest_decimal(p, std::signbit(cell.single), cell.digits, cell.exponent)
                 : put_shortest(p, cell.single);
    case CellKind::kDouble:
      if (!std::isfinite(cell.real)) return p;
      return std::to_chars(p, p + kMaxNumberLength, cell.real).ptr;
    case CellKind::kCode:
      return std::to_chars(p, p + kMaxNumberLength, cell.code).ptr;
    default:
      return p;
  }
}

void put_number(const OutputCell& cell, std::string& out) {
  char buf[kMaxNumberLength];
  out.append(buf, static_cast<std::size_t>(put_number(cell, buf) - buf));
}

}  // namespace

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
    if (format == OutputFormat::kCsv) {
      put_csv_text(names[i], out);
    } else {
      put_tsv_text(names[i], out);
    }
  }
  out += '\n';
}

void write_record(OutputFormat format, const std::vector<std::string>& names,
                  const OutputCell* cells, std::string& out) {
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
  // Numbers, most of every row, are laid out in a buffer on the stack and
  // appended in one piece; texts are rare and appended where they stand.
  const char separator = format == OutputFormat::kCsv ? ',' : '\t';
  char buf[512];
  char* const room_end = buf + sizeof buf - kMaxNumberLength - 2;
  char* p = buf;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) *p++ = separator;
    const OutputCell& cell = cells[i];
    if (cell.kind == CellKind::kText) {
      out.append(buf, static_cast<std::size_t>(p - buf));
      p = buf;
      if (format == OutputFormat::kCsv) {
        put_csv_text(cell.text, out);
      } else {
        put_tsv_text(cell.text, out);
      }
      continue;
    }
    if (p > room_end) {
      out.append(buf, static_cast<std::size_t>(p - buf));
      p = buf;
    }
    p = put_number(cell, p);
  }
  *p++ = '\n';
  out.append(buf, static_cast<std::size_t>(p - buf));
}

}  // namespace korvin
