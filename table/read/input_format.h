#pragma once
// How an input is read: delimited text (CSV with any separator, TSV) or JSON
// Lines. --input-format decides; else a name ending in .jsonl or .ndjson
// (before any .gz) is JSON Lines and one ending in .tsv or .tab is TSV; else
// a first line that opens an object ('{') is JSON Lines, and everything else
// is delimited text whose separator is sniffed. Tab-separated text is read as
// TSV, with its escapes.
//   ("runs.ndjson.gz", "...")       -> kJsonLines
//   ("-", "{\"beta\":0.35,...}\n")  -> kJsonLines
//   ("data.txt", "b;d;re\n...")     -> kDelimited

#include <string_view>

namespace korvin {

enum class InputFormat { kAuto, kDelimited, kTsv, kJsonLines };

// "csv", "tsv" or "jsonl" (also "ndjson"); false for any other name.
bool parse_input_format(std::string_view name, InputFormat& format);

// name: the file's name ("-" or empty for standard input); start: its first
// bytes after any byte-order mark, decompressed.
InputFormat decide_input_format(InputFormat asked, std::string_view name, std::string_view start);

}  // namespace korvin
