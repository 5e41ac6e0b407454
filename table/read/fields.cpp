#include "table/read/fields.h"

#include <cstring>

#include "table/read/text.h"

namespace korvin {
namespace {

// The plain case of every machine-written numeric file: no quotes at all.
void split_unquoted(std::string_view line, std::vector<std::string_view>& fields) {
  for (;;) {
    const std::size_t begin = skip_blanks(line, 0);
    const void* comma = std::memchr(line.data() + begin, ',', line.size() - begin);
    const std::size_t end =
        comma == nullptr ? line.size()
                         : static_cast<std::size_t>(static_cast<const char*>(comma) - line.data());
    fields.push_back(trim_end(line.substr(begin, end - begin)));
    if (comma == nullptr) return;
    line.remove_prefix(end + 1);
  }
}

}  // namespace

bool split_fields(std::string_view line, FieldList& list, std::string& error) {
  list.fields.clear();
  list.unquoted.clear();
  if (line.find('"') == std::string_view::npos) {
    split_unquoted(line, list.fields);
    return true;
  }
  // The unquoted contents are never longer than the line: with this room
  // reserved, views into them stay valid while they grow.
  list.unquoted.reserve(line.size());
  std::size_t i = 0;
  for (;;) {
    i = skip_blanks(line, i);
    if (i < line.size() && line[i] == '"') {
      const std::size_t begin = list.unquoted.size();
      for (++i;;) {
        const std::size_t quote = line.find('"', i);
        if (quote == std::string_view::npos) {
          error = "field " + std::to_string(list.fields.size() + 1) +
                  " opens a quote that does not close on its line (a line break inside quotes is "
                  "not accepted)";
          return false;
        }
        list.unquoted.append(line.substr(i, quote - i));
        i = quote + 1;
        if (i < line.size() && line[i] == '"') {
          list.unquoted += '"';
          ++i;
          continue;
        }
        break;
      }
      list.fields.push_back(std::string_view(list.unquoted).substr(begin));
      i = skip_blanks(line, i);
      if (i < line.size() && line[i] != ',') {
        error = "field " + std::to_string(list.fields.size()) + " has text after its closing quote";
        return false;
      }
    } else {
      const std::size_t comma = line.find(',', i);
      const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
      list.fields.push_back(trim_end(line.substr(i, end - i)));
      i = end;
    }
    if (i == line.size()) return true;
    ++i;  // the comma
  }
}

}  // namespace korvin
