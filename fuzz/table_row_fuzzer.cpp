// Any text through korvin-table's row reader. Each line (cut at LF, CRLF or a
// lone CR) is a data row, a header, a blank line (or, before the first
// content, a comment line), or a rejected line with a message: a data row holds finite singles,
// each the one the C library's strtof reads from its field (and the double strtod reads), and
// evaluates to finite Cds and residuals wherever the equations give them,
// residuals only with a measured Cd; its output row reads back to the same
// values, and its limits fields hold only the limits' vocabulary. The fields
// of any line, written as CSV, split back into the same fields, and as JSON
// Lines read back strictly to the same texts. Whole texts through the run in
// small blocks and on several workers give exactly what they give in one
// block, every message is a printable line, and a text refused as a whole
// has no output.

#include <sys/mman.h>
#include <unistd.h>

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
#include "table/evaluate/evaluate_row.h"
#include "table/read/read_row.h"
#include "table/read/text.h"
#include "table/read/utf8.h"
#include "table/run/run_table.h"
#include "table/write/output_columns.h"
#include "table/write/record_format.h"

namespace korvin {
namespace {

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
  // The markers korvin-table documents: spreadsheets' and data languages' own.
  for (const char* marker : {"", "na", "n/a", "nan", "null", "none", "#n/a", "-"}) {
    if (lower == marker) return true;
  }
  return false;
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
  static const std::vector<std::string> names = output_names(ColumnMapping{});
  std::vector<OutputCell> cells;
  output_cells(ColumnMapping{}, row, result, FieldList{}, cells);
  std::string out;
  write_record(OutputFormat::kCsv, names, cells.data(), out);
  // Written straight into the record, in every style, the row has the bytes
  // of its cells.
  const RecordStyle styles[] = {{OutputFormat::kCsv, {}},
                                {OutputFormat::kCsv, {';', true}},
                                {OutputFormat::kTsv, {}},
                                {OutputFormat::kJsonLines, {}}};
  for (const RecordStyle& style : styles) {
    const RecordLayout layout(style, names);
    std::string through_cells;
    write_record(layout, cells.data(), through_cells);
    std::string direct;
    std::vector<OutputCell> room;
    write_output_record(layout, ColumnMapping{}, row, result, FieldList{}, room, direct);
    FUZZ_CHECK(direct == through_cells, "written straight \"%s\", through cells \"%s\"",
               direct.c_str(), through_cells.c_str());
  }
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
  for (int e = 0; e < kAllEquations; ++e) {
    const EquationResult& r = result.equation[e];
    if (kEquations[e].precision == Precision::kSingle) {
      check_real(4 + e, r.has_cd, static_cast<float>(r.cd));
      check_real(8 + e, r.has_residual, static_cast<float>(r.residual));
    } else {
      check_double(4 + e, r.has_cd, r.cd);
      check_double(8 + e, r.has_residual, r.residual);
    }
  }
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
  const std::int16_t statuses[] = {result.status_api1990, result.status_api1985_asme1984,
                                   result.status_api1985_asme1984};
  const EquationResult& iso = result.equation[kIso2003];
  FUZZ_CHECK(!iso.has_cd || std::isfinite(iso.cd), "ISO Cd %a", iso.cd);
  FUZZ_CHECK(row.has_measured || !iso.has_residual, "an ISO residual without M");
  for (int e = kApi1990; e <= kAsme1984; ++e) {
    const EquationResult& r = result.equation[e];
    FUZZ_CHECK(r.cd == static_cast<float>(r.cd) && r.residual == static_cast<float>(r.residual),
               "a figure of equation %d is no single", e);
    FUZZ_CHECK(row.has_measured || !r.has_residual, "a residual %d without M", e);
    FUZZ_CHECK(r.has_cd == (statuses[e] <= 100), "Cd %d against its status %d", e, statuses[e]);
    if (r.has_cd) {
      FUZZ_CHECK(std::isfinite(r.cd), "Cd %d is %a for beta %a, D %a, R %a", e,
                 static_cast<double>(r.cd), static_cast<double>(row.beta),
                 static_cast<double>(row.diameter), static_cast<double>(row.reynolds));
    } else {
      FUZZ_CHECK(r.cd == 0.0f, "a rejected Cd %d is %a", e, static_cast<double>(r.cd));
    }
    if (r.has_residual) {
      FUZZ_CHECK(r.has_cd && std::isfinite(r.residual), "residual %d is %a", e,
                 static_cast<double>(r.residual));
    }
  }
  check_written(row, result);
}

// The fields of a line, written as one CSV record of texts, split back into
// the same fields.
void check_csv_round_trip(const FieldList& fields) {
  std::vector<std::string> names;
  std::vector<OutputCell> cells;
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
  std::vector<OutputCell> cells;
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
  ColumnMapping first_layout;
  TableRow first_row;
  FieldList first_fields;
  std::string first_error;
  const LineKind first = read_first_line(line, first_layout, first_row, first_fields, first_error);
  TableRow row;
  FieldList fields;
  std::string error;
  const LineKind kind = read_row(line, ColumnMapping{}, row, fields, error);

  FUZZ_CHECK(kind != LineKind::kHeader && kind != LineKind::kBadHeader,
             "a header after the first content");
  if (first == LineKind::kHeader) {
    FUZZ_CHECK(first_layout.header && first_layout.field_count == first_fields.fields.size(),
               "a header of another width than its line");
  } else if (first == LineKind::kBadHeader) {
    FUZZ_CHECK(!first_error.empty(), "a header refused without a message");
    check_printable_line(first_error, "the message");
  } else if (first == LineKind::kSkipped && kind == LineKind::kBad) {
    // A comment before the first content is a row like any other after it.
    FUZZ_CHECK(trim(line).front() == '#', "only a comment is skipped first and read later");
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
      FUZZ_CHECK(content.empty() || empty_fields, "a line with content was skipped");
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
  bool stopped = false;
};

// The whole text through run_table, as the program runs it: from a file in
// memory, in blocks of block_size bytes on jobs workers.
Output run_text(std::string_view text, bool summary, std::size_t block_size = kTableBlockSize,
                int jobs = 1) {
  const int fd = memfd_create("table_row_fuzzer", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0, "no file in memory");
  FUZZ_CHECK(write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()),
             "the text was not written to the file in memory");
  lseek(fd, 0, SEEK_SET);
  char* out_text = nullptr;
  char* err_text = nullptr;
  std::size_t out_size = 0, err_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  TableOptions options;
  options.summary = summary;
  options.block_size = block_size;
  options.jobs = jobs;
  TableResults results;
  const RunTableOutcome outcome = run_table(options, fd, {}, out, err, results);
  close(fd);
  std::fclose(out);
  std::fclose(err);
  FUZZ_CHECK(outcome.end == RunTableEnd::kDone, "a run in memory ended otherwise than done");
  Output o{std::string(out_text, out_size), std::string(err_text, err_size), results.stopped};
  std::free(out_text);
  std::free(err_text);
  return o;
}

void check_pipeline(std::string_view text) {
  const Output whole = run_text(text, false);
  const bool stopped = whole.stopped;
  FUZZ_CHECK(!stopped || whole.out.empty(), "a refused text has output");
  for (const std::size_t block_size : {1, 2, 3, 5, 8, 13}) {
    const Output pieces = run_text(text, false, block_size, block_size % 2 == 0 ? 1 : 3);
    FUZZ_CHECK(whole.out == pieces.out && whole.err == pieces.err,
               "blocks of %zu bytes give another result than one block", block_size);
  }
  for (const std::string_view message : split(whole.err, '\n')) {
    if (message.empty()) continue;
    // Lines' messages, and what a run says of them as a whole.
    const auto starts = [&message](std::string_view start) {
      return message.substr(0, start.size()) == start;
    };
    const bool about_the_run =
        starts("korvin-table: no row could be read") || starts("korvin-table:   ") ||
        starts("korvin-table: the first 100 rows were ") ||
        starts("korvin-table: the input's column") ||
        message.find(" rows rejected, the first 100 shown") != std::string_view::npos;
    FUZZ_CHECK(message.substr(0, 19) == "korvin-table: line " || about_the_run ||
                   (stopped && message.substr(0, 27) == "korvin-table: the input is "),
               "message \"%.*s\"", static_cast<int>(message.size()), message.data());
    check_printable_line(message, "a message");
  }
  const Output summary = run_text(text, true);
  FUZZ_CHECK(summary.err == whole.err, "the summary reports other lines");
  for (const std::string_view row : split(summary.out, '\n')) {
    check_printable_line(row, "the summary");
    FUZZ_CHECK(
        row.find("inf") == std::string_view::npos && row.find("nan") == std::string_view::npos,
        "summary row \"%.*s\"", static_cast<int>(row.size()), row.data());
  }
}

}  // namespace
}  // namespace korvin

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string_view line : korvin::split_lines(text)) korvin::check_line(line);
  korvin::check_pipeline(text);
  return 0;
}
