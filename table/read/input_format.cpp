#include "table/read/input_format.h"

namespace korvin {
namespace {

bool ends_with(std::string_view s, std::string_view end) {
  if (s.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = s[s.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

}  // namespace

bool parse_input_format(std::string_view name, InputFormat& format) {
  struct Name {
    std::string_view name;
    InputFormat format;
  };
  constexpr Name kNames[] = {{"csv", InputFormat::kDelimited},
                             {"tsv", InputFormat::kTsv},
                             {"jsonl", InputFormat::kJsonLines},
                             {"ndjson", InputFormat::kJsonLines}};
  for (const Name& n : kNames) {
    if (n.name == name) {
      format = n.format;
      return true;
    }
  }
  return false;
}

InputFormat decide_input_format(InputFormat asked, std::string_view name, std::string_view start) {
  if (asked != InputFormat::kAuto) return asked;
  if (ends_with(name, ".gz")) name.remove_suffix(3);
  if (ends_with(name, ".jsonl") || ends_with(name, ".ndjson")) return InputFormat::kJsonLines;
  if (ends_with(name, ".tsv") || ends_with(name, ".tab")) return InputFormat::kTsv;
  for (const char c : start) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '{' ? InputFormat::kJsonLines : InputFormat::kDelimited;
  }
  return InputFormat::kDelimited;
}

}  // namespace korvin
