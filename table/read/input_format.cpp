/*
 * Settles an input's format in a chain of tests where the first that decides returns: the format
 * asked for, the ending of the name, then the first byte of the content that is no blank.
 */
#include "table/read/input_format.h"

#include "table/read/text.h"

namespace korvin {
namespace {

// A lower-case ending, in any case.
bool ends_with(std::string_view s, std::string_view end) {
  // The size is tested first: with a shorter s the unsigned difference would wrap and substr would
  // throw.
  return s.size() >= end.size() && same_ignoring_case(s.substr(s.size() - end.size()), end);
}

}  // namespace

bool parse_input_format(std::string_view name, InputFormat& format) {
  constexpr Named<InputFormat> kNames[] = {{"csv", InputFormat::kDelimited},
                                           {"tsv", InputFormat::kTsv},
                                           {"jsonl", InputFormat::kJsonLines},
                                           {"ndjson", InputFormat::kJsonLines}};
  return find_named(kNames, name, format);
}

InputFormat decide_input_format(InputFormat asked, std::string_view name, std::string_view start) {
  if (asked != InputFormat::kAuto) return asked;
  if (ends_with(name, ".gz")) name.remove_suffix(3);
  if (ends_with(name, ".jsonl") || ends_with(name, ".ndjson")) return InputFormat::kJsonLines;
  if (ends_with(name, ".tsv") || ends_with(name, ".tab")) return InputFormat::kTsv;
  // Leading blanks and empty lines are passed over; a start that holds nothing else ends as
  // delimited.
  for (const char c : start) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '{' ? InputFormat::kJsonLines : InputFormat::kDelimited;
  }
  return InputFormat::kDelimited;
}

}  // namespace korvin
