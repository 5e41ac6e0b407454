// Any text through korvin-table's row reader. Each line (cut at LF, CRLF or a
// lone CR) is a data row, a header, a blank or comment line, or a rejected
// line with a message: a data row holds finite singles, each the one the C
// library's strtof reads from its field (and the double strtod reads), and
// evaluates to finite Cds and residuals wherever the equations give them,
// residuals only with a measured Cd; its output row reads back to the same
// values, and its limits fields hold only the limits' vocabulary. The fields
// of any line, written as CSV, split back into the same fields, and as JSON
// Lines read back strictly to the same texts. Whole texts fed in small chunks
// give exactly what they give in one, every message is a printable line, and
// a text refused as a whole has no output.

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "table/table.h"
#include "table/utf8.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = s.find(separator);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// The lines of a text as the reader cuts them.
std::vector<std::string_view> split_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t at = s.find_first_of("\r\n");
    lines.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return lines;
    const bool crlf = s[at] == '\r' && at + 1 < s.size() && s[at + 1] == '\n';
    s.remove_prefix(at + (crlf ? 2 : 1));
  }
}

bool is_missing(std::string_view field) {
  std::string lower(field);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.empty() || lower == "na" || lower == "n/a" || lower == "nan" || lower == "null";
}

// [+-] digits [. digits] [(e|E) [+-] digits], with at least one digit in the
// mantissa: what korvin-table takes for a number.
bool is_plain_decimal(std::string_view s) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

// The single that strtof reads from a plain decimal; false when it lies
// beyond the single range.
bool strtof_of(std::string_view field, float& value) {
  const std::string text(field);
  char* end = nullptr;
  errno = 0;
  value = std::strtof(text.c_str(), &end);
  FUZZ_CHECK(end == text.c_str() + text.size(), "strtof stopped early in \"%s\"", text.c_str());
  return !(errno == ERANGE && std::isinf(value));
}

bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void check_printable_line(std::string_view text, const char* what) {
  for (const char c : text) {
    FUZZ_CHECK(c >= 0x20 && c <= 0x7E, "%s holds byte %d", what, c);
  }
}

// Each field of a data row without quotes against strtof; the reader has
// accepted them all.
void check_fields(std::string_view line, const TableRow& row) {
  if (line.find('"') != std::string_view::npos) return;
  const std::vector<std::string_view> fields = split(trim(line), ',');
  FUZZ_CHECK(fields.size() == 3 || fields.size() == 4, "a data row of %zu fields", fields.size());
  const float values[] = {row.beta, row.diameter, row.reynolds, row.measured};
  const double nearest[] = {row.beta_double, row.diameter_double, row.reynolds_double,
                            row.measured_double};
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const std::string_view field = trim(fields[f]);
    if (f == 3 && is_missing(field)) {
      FUZZ_CHECK(!row.has_measured, "an empty measured Cd was read");
      continue;
    }
    FUZZ_CHECK(is_plain_decimal(field), "field %zu is no plain decimal, yet was read", f + 1);
    float expected = 0;
    FUZZ_CHECK(strtof_of(field, expected), "field %zu lies beyond single precision", f + 1);
    FUZZ_CHECK(same(values[f], expected), "field %zu read as %a, strtof gives %a", f + 1,
               static_cast<double>(values[f]), static_cast<double>(expected));
    const std::string text(field);
    const double wide = std::strtod(text.c_str(), nullptr);
    FUZZ_CHECK(same(nearest[f], wide) || (wide == 0 && nearest[f] == 0) ||
                   (std::fabs(wide) < 2.3e-308 && nearest[f] == 0),
               "field %zu read as the double %a, strtod gives %a", f + 1, nearest[f], wide);
  }
  FUZZ_CHECK(row.has_measured == (fields.size() == 4 && !is_missing(trim(fields[3]))),
             "measured Cd flag");
}

bool is_limits_text(std::string_view s) {
  for (const char c : s) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) ||
                         c == '.' || c == '<' || c == '>' || c == ';' || c == '*' || c == '^' ||
                         c == '_';
    if (!allowed) return false;
  }
  return s.empty() || (s.front() != ';' && s.back() != ';');
}

// The output row: nineteen fields, each real the shortest text of its single
// (its double for the ISO 2003 Cd and residual).
void check_written(const TableRow& row, const RowResult& result) {
  std::string out;
  write_row(row, result, out);
  FUZZ_CHECK(!out.empty() && out.back() == '\n', "the row has no line end");
  check_printable_line(std::string_view(out).substr(0, out.size() - 1), "the output row");
  const std::vector<std::string_view> fields =
      split(std::string_view(out).substr(0, out.size() - 1), ',');
  FUZZ_CHECK(fields.size() == 19, "%zu output fields", fields.size());
  const auto check_real = [&](std::size_t f, bool present, float value) {
    FUZZ_CHECK(fields[f].empty() == !present, "output field %zu", f + 1);
    if (!present) return;
    float back = 0;
    FUZZ_CHECK(is_plain_decimal(fields[f]) && strtof_of(fields[f], back) && same(back, value),
               "output field %zu \"%.*s\" is not %a", f + 1, static_cast<int>(fields[f].size()),
               fields[f].data(), static_cast<double>(value));
  };
  check_real(0, true, row.beta);
  check_real(1, true, row.diameter);
  check_real(2, true, row.reynolds);
  check_real(3, row.has_measured, row.measured);
  const auto check_double = [&](std::size_t f, bool present, double value) {
    FUZZ_CHECK(fields[f].empty() == !present, "output field %zu", f + 1);
    if (!present) return;
    const std::string text(fields[f]);
    FUZZ_CHECK(is_plain_decimal(fields[f]) && same(std::strtod(text.c_str(), nullptr), value),
               "output field %zu \"%s\" is not %a", f + 1, text.c_str(), value);
  };
  for (int e = 0; e < kHistoricCount; ++e) {
    check_real(4 + e, result.has_cd[e], result.cd[e]);
    check_real(8 + e, result.has_residual[e], result.residual[e]);
  }
  check_double(7, result.has_cd_iso2003, result.cd_iso2003);
  check_double(11, result.has_residual_iso2003, result.residual_iso2003);
  FUZZ_CHECK(std::atoi(std::string(fields[12]).c_str()) == result.status_api1990 &&
                 std::atoi(std::string(fields[13]).c_str()) == result.status_api1985_asme1984,
             "statuses");
  for (std::size_t f = 14; f < 18; ++f) {
    FUZZ_CHECK(is_limits_text(fields[f]), "limits field %zu \"%.*s\"", f + 1,
               static_cast<int>(fields[f].size()), fields[f].data());
  }
  FUZZ_CHECK(fields[18].empty() == !result.has_uncertainty_iso2003 &&
                 (fields[18].empty() || is_plain_decimal(fields[18])),
             "uncertainty field");
}

void check_evaluated(const TableRow& row) {
  const RowResult result = evaluate_row(row);
  const std::int16_t statuses[kHistoricCount] = {
      result.status_api1990, result.status_api1985_asme1984, result.status_api1985_asme1984};
  FUZZ_CHECK(!result.has_cd_iso2003 || std::isfinite(result.cd_iso2003), "ISO Cd %a",
             result.cd_iso2003);
  FUZZ_CHECK(row.has_measured || !result.has_residual_iso2003, "an ISO residual without M");
  for (int e = 0; e < kHistoricCount; ++e) {
    FUZZ_CHECK(row.has_measured || !result.has_residual[e], "a residual %d without M", e);
    FUZZ_CHECK(result.has_cd[e] == (statuses[e] <= 100), "Cd %d against its status %d", e,
               statuses[e]);
    if (result.has_cd[e]) {
      FUZZ_CHECK(std::isfinite(result.cd[e]), "Cd %d is %a for beta %a, D %a, R %a", e,
                 static_cast<double>(result.cd[e]), static_cast<double>(row.beta),
                 static_cast<double>(row.diameter), static_cast<double>(row.reynolds));
    } else {
      FUZZ_CHECK(result.cd[e] == 0.0f, "a rejected Cd %d is %a", e,
                 static_cast<double>(result.cd[e]));
    }
    if (result.has_residual[e]) {
      FUZZ_CHECK(result.has_cd[e] && std::isfinite(result.residual[e]), "residual %d is %a", e,
                 static_cast<double>(result.residual[e]));
    }
  }
  check_written(row, result);
}

// The fields of a line, written as one CSV record of texts, split back into
// the same fields.
void check_csv_round_trip(const FieldList& fields) {
  std::vector<std::string> names;
  std::vector<Cell> cells;
  for (const std::string_view f : fields.fields) {
    names.emplace_back();
    cells.push_back(text_cell(f));
  }
  std::string out;
  write_record(OutputFormat::kCsv, names, cells.data(), out);
  FUZZ_CHECK(!out.empty() && out.back() == '\n', "a record without line end");
  out.pop_back();
  FieldList back;
  std::string error;
  FUZZ_CHECK(split_fields(out, back, error), "a written record does not split: %s", error.c_str());
  FUZZ_CHECK(back.fields == fields.fields, "a written record splits otherwise");
}

// Reads one JSON string at s[i] (at its opening quote) strictly: escapes
// of RFC 8259 only, no raw control character, valid UTF-8. Gives its value
// with \u escapes below U+0080 decoded (the writer uses no others).
std::string read_json_string(std::string_view s, std::size_t& i) {
  FUZZ_CHECK(i < s.size() && s[i] == '"', "a JSON string without its quote");
  std::string value;
  for (++i;;) {
    FUZZ_CHECK(i < s.size(), "a JSON string that does not close");
    const unsigned char c = static_cast<unsigned char>(s[i]);
    FUZZ_CHECK(c >= 0x20, "a raw control byte %d in a JSON string", c);
    if (c == '"') {
      ++i;
      return value;
    }
    if (c == '\\') {
      FUZZ_CHECK(i + 1 < s.size(), "an escape at the end");
      const char e = s[i + 1];
      const std::string_view simple = "\"\\/bfnrt";
      const std::string_view meant = "\"\\/\b\f\n\r\t";
      if (e == 'u') {
        FUZZ_CHECK(i + 6 <= s.size(), "a short \\u escape");
        const unsigned code =
            static_cast<unsigned>(std::stoul(std::string(s.substr(i + 2, 4)), nullptr, 16));
        FUZZ_CHECK(code < 0x80, "a \\u escape the writer does not use");
        value += static_cast<char>(code);
        i += 6;
      } else {
        FUZZ_CHECK(simple.find(e) != std::string_view::npos, "the escape \\%c", e);
        value += meant[simple.find(e)];
        i += 2;
      }
      continue;
    }
    const Utf8Sequence seq = utf8_sequence(s.substr(i));
    FUZZ_CHECK(seq.length > 0, "a byte that is no UTF-8 in JSON");
    value += s.substr(i, seq.length);
    i += seq.length;
  }
}

// The fields of a line as one JSON Lines record of texts: an object whose
// values, read strictly, are the fields, a byte that is no UTF-8 as U+FFFD.
void check_json_record(const FieldList& fields) {
  std::vector<std::string> names;
  std::vector<Cell> cells;
  for (std::size_t i = 0; i < fields.fields.size(); ++i) {
    names.push_back("f" + std::to_string(i));
    cells.push_back(text_cell(fields.fields[i]));
  }
  std::string out;
  write_record(OutputFormat::kJsonLines, names, cells.data(), out);
  FUZZ_CHECK(out.size() >= 3 && out.front() == '{' && out.substr(out.size() - 2) == "}\n",
             "a JSON record is no object on one line");
  std::size_t i = 1;
  for (std::size_t f = 0; f < fields.fields.size(); ++f) {
    if (f > 0) {
      FUZZ_CHECK(out[i] == ',', "no comma between members");
      ++i;
    }
    FUZZ_CHECK(read_json_string(out, i) == names[f], "a name reads back otherwise");
    FUZZ_CHECK(out[i] == ':', "no colon after a name");
    ++i;
    const std::string value = read_json_string(out, i);
    std::string expected;
    const std::string_view field = fields.fields[f];
    for (std::size_t k = 0; k < field.size();) {
      const Utf8Sequence seq = utf8_sequence(field.substr(k));
      expected += seq.length > 0 ? std::string(field.substr(k, seq.length)) : "\xEF\xBF\xBD";
      k += seq.length > 0 ? seq.length : 1;
    }
    FUZZ_CHECK(value == expected, "field %zu reads back otherwise from JSON", f + 1);
  }
  FUZZ_CHECK(i == out.size() - 2, "text after the last member");
}

void check_line(std::string_view line) {
  TableLayout first_layout;
  TableRow first_row;
  FieldList first_fields;
  std::string first_error;
  const LineKind first = read_first_line(line, first_layout, first_row, first_fields, first_error);
  TableRow row;
  FieldList fields;
  std::string error;
  const LineKind kind = read_row(line, TableLayout{}, row, fields, error);

  FUZZ_CHECK(kind != LineKind::kHeader && kind != LineKind::kBadHeader,
             "a header after the first content");
  if (first == LineKind::kHeader) {
    FUZZ_CHECK(first_layout.header && first_layout.field_count == first_fields.fields.size(),
               "a header of another width than its line");
  } else if (first == LineKind::kBadHeader) {
    FUZZ_CHECK(!first_error.empty(), "a header refused without a message");
    check_printable_line(first_error, "the message");
  } else {
    FUZZ_CHECK(
        first == kind && first_error == error && same(first_row.beta, row.beta) &&
            same(first_row.diameter, row.diameter) && same(first_row.reynolds, row.reynolds) &&
            same(first_row.measured, row.measured) && first_row.has_measured == row.has_measured,
        "the first line reads otherwise than a later one, header aside");
  }
  FieldList split;
  std::string split_error;
  if (split_fields(line, split, split_error)) {
    check_csv_round_trip(split);
    check_json_record(split);
  }
  switch (kind) {
    case LineKind::kHeader:
    case LineKind::kBadHeader:
      break;
    case LineKind::kSkipped: {
      const std::string_view content = trim(line);
      const bool empty_fields = content.find_first_not_of(", \t\"") == std::string_view::npos;
      FUZZ_CHECK(content.empty() || content.front() == '#' || empty_fields,
                 "a line with content was skipped");
      break;
    }
    case LineKind::kBad:
      FUZZ_CHECK(!error.empty(), "a rejected line without a message");
      check_printable_line(error, "the message");
      break;
    case LineKind::kData:
      FUZZ_CHECK(std::isfinite(row.beta) && std::isfinite(row.diameter) &&
                     std::isfinite(row.reynolds) &&
                     (!row.has_measured || std::isfinite(row.measured)),
                 "a data row with a field that is no finite single");
      check_fields(line, row);
      check_evaluated(row);
      break;
  }
}

struct Output {
  std::string out;
  std::string err;
};

// The whole text through the pipeline, in chunks of the given lengths
// (cycled; 0: all at once).
// A short check of the start lets chunks of small texts reach the line cutter.
Output run_table(std::string_view text, bool summary, const std::vector<std::size_t>& chunks,
                 bool* stopped = nullptr, std::size_t check_length = kInputCheckLength) {
  TableRun run;
  run.summary = summary;
  run.input_check_length = check_length;
  Output o;
  table_begin(run, o.out);
  for (std::size_t i = 0; !text.empty(); ++i) {
    const std::size_t n = chunks.empty() ? text.size() : chunks[i % chunks.size()];
    table_feed(run, text.substr(0, n), o.out, o.err);
    text.remove_prefix(std::min(n, text.size()));
  }
  table_end(run, o.out, o.err);
  if (stopped != nullptr) *stopped = run.stopped;
  return o;
}

void check_pipeline(std::string_view text) {
  bool stopped = false;
  const Output whole = run_table(text, false, {}, &stopped);
  FUZZ_CHECK(!stopped || whole.out.empty(), "a refused text has output");
  const Output pieces = run_table(text, false, {1, 2, 3, 5, 8, 13});
  FUZZ_CHECK(whole.out == pieces.out && whole.err == pieces.err,
             "chunks give another result than the whole text");
  bool short_stopped = false;
  const Output short_whole = run_table(text, false, {}, &short_stopped, 8);
  const Output short_pieces = run_table(text, false, {1, 2, 3, 5, 8, 13}, nullptr, 8);
  FUZZ_CHECK(short_whole.out == short_pieces.out && short_whole.err == short_pieces.err,
             "chunks past a short start give another result than the whole text");
  FUZZ_CHECK(!short_stopped || short_whole.out.empty(), "a refused text has output");
  for (const std::string_view message : split(whole.err, '\n')) {
    if (message.empty()) continue;
    FUZZ_CHECK(message.substr(0, 19) == "korvin-table: line " ||
                   (stopped && message.substr(0, 27) == "korvin-table: the input is "),
               "message \"%.*s\"", static_cast<int>(message.size()), message.data());
    check_printable_line(message, "a message");
  }
  const Output summary = run_table(text, true, {});
  FUZZ_CHECK(summary.err == whole.err, "the summary reports other lines");
  for (const std::string_view row : split(summary.out, '\n')) {
    check_printable_line(row, "the summary");
    FUZZ_CHECK(
        row.find("inf") == std::string_view::npos && row.find("nan") == std::string_view::npos,
        "summary row \"%.*s\"", static_cast<int>(row.size()), row.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string_view line : split_lines(text)) check_line(line);
  check_pipeline(text);
  return 0;
}
