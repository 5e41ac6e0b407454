#include "table/read/fields.h"

#include <bit>
#include <cstdint>

#include "table/read/byte_chunk.h"
#include "table/read/text.h"

namespace korvin {
namespace {

// Blanks before a quote are dropped only when the separator is not itself a
// blank: in tab-separated input a tab always ends a field.
std::size_t skip_padding(std::string_view s, std::size_t i, char separator) {
  while (i < s.size() && is_blank(s[i]) && s[i] != separator) ++i;
  return i;
}

char unescaped(char c) {
  switch (c) {
    case 't':
      return '\t';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case '\\':
      return '\\';
    default:
      return 0;
  }
}

// The plain case of every machine-written numeric file: no quotes and no
// escapes. One pass over sixteen bytes at a time marks the separators;
// false, with fields left part-filled, where the line holds a quote or
// (escapes) a backslash and so needs the full reading, or (ascii) a byte
// from 0x80 or a NUL. The marks of up to 64 bytes are gathered before the
// fields are cut: the cuts of a short line are then one loop as long on
// every row, where a loop per chunk would end at a different place on each.
bool split_plain(std::string_view line, char separator, bool escapes, bool ascii,
                 std::vector<std::string_view>& fields) {
  const char* const data = line.data();
  const std::size_t size = line.size();
  const char other = escapes ? '\\' : '"';
  const auto refused = [ascii, other](const Chunk& chunk) {
    const unsigned special = chunk.equal_bits('"') | chunk.equal_bits(other);
    return ascii ? special | chunk.high_bits() | chunk.equal_bits('\0') : special;
  };
  constexpr std::size_t kWindow = 64;
  std::size_t start = 0;  // of the field being cut
  std::size_t i = 0;
  while (i < size) {
    const std::size_t base = i;
    std::uint64_t separators = 0;
    std::uint64_t stops = 0;
    for (; i + kChunkBytes <= size && i < base + kWindow; i += kChunkBytes) {
      const Chunk chunk = load_chunk(data + i);
      separators |= std::uint64_t{chunk.equal_bits(separator)} << (i - base);
      stops |= std::uint64_t{refused(chunk)} << (i - base);
    }
    if (i < size && i < base + kWindow) {
      // Fewer than 16 bytes are left, and room for them in the window.
      if (size >= kChunkBytes) {
        // As the end of a chunk that overlaps the one before, its bytes
        // already seen shifted out.
        const std::size_t last = size - kChunkBytes;
        const Chunk chunk = load_chunk(data + last);
        const std::size_t seen = i - last;
        separators |= std::uint64_t{chunk.equal_bits(separator) >> seen} << (i - base);
        stops |= std::uint64_t{refused(chunk) >> seen} << (i - base);
      } else {
        for (std::size_t k = i; k < size; ++k) {
          const auto byte = static_cast<unsigned char>(data[k]);
          const bool stop =
              data[k] == '"' || data[k] == other || (ascii && (byte == 0 || byte >= 0x80));
          separators |= std::uint64_t{data[k] == separator} << (k - base);
          stops |= std::uint64_t{stop} << (k - base);
        }
      }
      i = size;
    }
    if (stops != 0) return false;
    for (; separators != 0; separators &= separators - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(separators));
      fields.emplace_back(data + start, at - start);
      start = at + 1;
    }
  }
  fields.emplace_back(data + start, size - start);
  return true;
}

std::string field_number(const FieldList& split) { return std::to_string(split.fields.size() + 1); }

// The quoted field whose opening quote is at line[i]; i ends after the
// closing quote.
bool take_quoted(std::string_view line, const Dialect& dialect, std::size_t& i, FieldList& split,
                 std::string& error) {
  const std::size_t begin = split.unquoted.size();
  for (++i;;) {
    const std::size_t stop = line.find_first_of(dialect.tab_escapes ? "\"\\" : "\"", i);
    if (stop == std::string_view::npos) {
      error = "field " + field_number(split) +
              " opens a quote that does not close on its line (a line break inside quotes is "
              "not accepted)";
      return false;
    }
    split.unquoted.append(line.substr(i, stop - i));
    i = stop + 1;
    if (line[stop] == '\\') {
      if (i < line.size() && line[i] == '"') {
        split.unquoted += '"';
        ++i;
      } else {
        split.unquoted += '\\';
      }
      continue;
    }
    if (i < line.size() && line[i] == '"') {
      split.unquoted += '"';
      ++i;
      continue;
    }
    break;
  }
  split.fields.push_back(std::string_view(split.unquoted).substr(begin));
  return true;
}

// An unquoted field from line[i] to the next separator, its escapes undone
// where the dialect has them; i ends at the separator or the line's end.
void take_unquoted(std::string_view line, const Dialect& dialect, std::size_t& i,
                   FieldList& split) {
  std::size_t end = line.find(dialect.separator, i);
  if (end == std::string_view::npos) end = line.size();
  const std::string_view raw = line.substr(i, end - i);
  i = end;
  if (!dialect.tab_escapes || raw.find('\\') == std::string_view::npos) {
    split.fields.push_back(raw);
    return;
  }
  const std::size_t begin = split.unquoted.size();
  for (std::size_t k = 0; k < raw.size(); ++k) {
    const char c = k + 1 < raw.size() && raw[k] == '\\' ? unescaped(raw[k + 1]) : 0;
    if (c != 0) {
      split.unquoted += c;
      ++k;
    } else {
      split.unquoted += raw[k];
    }
  }
  split.fields.push_back(std::string_view(split.unquoted).substr(begin));
}

}  // namespace

bool split_plain_ascii(std::string_view line, const Dialect& dialect, FieldList& split) {
  split.fields.clear();
  split.unquoted.clear();
  return split_plain(line, dialect.separator, dialect.tab_escapes, true, split.fields);
}

bool split_fields(std::string_view line, const Dialect& dialect, FieldList& split,
                  std::string& error) {
  split.fields.clear();
  split.unquoted.clear();
  if (split_plain(line, dialect.separator, dialect.tab_escapes, false, split.fields)) return true;
  split.fields.clear();
  // What is decoded is never longer than the line: with this room reserved,
  // views into it stay valid while it grows.
  split.unquoted.reserve(line.size());
  std::size_t i = 0;
  for (;;) {
    const std::size_t start = skip_padding(line, i, dialect.separator);
    if (start < line.size() && line[start] == '"') {
      i = start;
      if (!take_quoted(line, dialect, i, split, error)) return false;
      i = skip_padding(line, i, dialect.separator);
      if (i < line.size() && line[i] != dialect.separator) {
        error =
            "field " + std::to_string(split.fields.size()) + " has text after its closing quote";
        return false;
      }
    } else {
      take_unquoted(line, dialect, i, split);
    }
    if (i == line.size()) return true;
    ++i;  // the separator
  }
}

}  // namespace korvin
