#include "table/table.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>

#include "models/api1985_asme1984.h"
#include "models/api1990.h"
#include "models/numeric.h"
#include "table/shortest_float.h"

namespace {

constexpr const char* kEquationNames[kEquationCount] = {"api1990", "api1985", "asme1984"};
constexpr std::int16_t kFlangeTaps = 1;
constexpr std::size_t kMaxQuotedField = 40;
constexpr long double kMillimetresPerInch = 25.4L;

constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view text, std::string_view lower_case) {
  if (text.size() != lower_case.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower_case[i]) return false;
  }
  return true;
}

// The field as it may appear in a message: printable, and not too long.
std::string quoted(std::string_view field) {
  std::string q = "\"";
  for (std::size_t i = 0; i < field.size() && i < kMaxQuotedField; ++i) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    q += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  }
  if (field.size() > kMaxQuotedField) q += "...";
  q += '"';
  return q;
}

void add(ResidualStats& s, float value) {
  // Welford's update: stable whatever the size and spread of the residuals.
  ++s.count;
  const long double delta = value - s.mean;
  s.mean += delta / s.count;
  s.sum_squares += delta * (value - s.mean);
  if (s.count == 1 || value < s.min) s.min = value;
  if (s.count == 1 || value > s.max) s.max = value;
}

// A statistic as a single; empty when it lies beyond the single range.
Cell statistic_cell(bool present, long double v) {
  const float f = to_single(v);
  return single_cell(present && std::isfinite(f), f);
}

// The plain decimals of everyday data, read without the general reader: with
// digits m <= 2^24 and a power of ten up to 10^10, m and the power are exact
// singles and one single division or product rounds m * 10^e to the nearest
// single. Returns false, leaving value alone, for every other text.
bool read_simple_number(std::string_view text, float& value, FieldDecimal& decimal) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  // Up to 19 digits, leading zeros included, cannot overflow m.
  std::uint64_t m = 0;
  int digits = 0;
  int exponent = 0;
  for (; p != end && is_digit(*p); ++p, ++digits) m = m * 10 + static_cast<unsigned>(*p - '0');
  if (p != end && *p == '.') {
    const char* const first = ++p;
    for (; p != end && is_digit(*p); ++p, ++digits) m = m * 10 + static_cast<unsigned>(*p - '0');
    exponent = static_cast<int>(first - p);
  }
  if (digits == 0 || digits > 19) return false;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative_exponent = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    int e = 0;
    int count = 0;
    for (; p != end && is_digit(*p); ++p) {
      if (++count > 4) return false;
      e = e * 10 + (*p - '0');
    }
    if (count == 0) return false;
    exponent += negative_exponent ? -e : e;
  }
  if (p != end) return false;
  if (m == 0) {
    value = negative ? -0.0f : 0.0f;
    return true;
  }
  if (m > (1u << 24) || exponent < -10 || exponent > 10) return false;
  const float magnitude = exponent < 0 ? static_cast<float>(m) / kExactPowersOfTen[-exponent]
                                       : static_cast<float>(m) * kExactPowersOfTen[exponent];
  value = negative ? -magnitude : magnitude;
  while (m % 10 == 0) {
    m /= 10;
    ++exponent;
  }
  if (m <= 999999 && magnitude < 16777216.0f) {
    decimal = {static_cast<std::uint32_t>(m), exponent};
  }
  return true;
}

// Every other text: checked here, read by from_chars.
NumberRead read_general_number(std::string_view text, float& value) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  const bool plus = i < n && text[i] == '+';
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  // The decimal exponent of the first significant digit tells an overflow
  // from an underflow when the reading falls outside the single range.
  long long first_digit_exponent = 0;
  bool significant = false;
  std::size_t digits = 0;
  for (; i < n && is_digit(text[i]); ++i, ++digits) {
    if (significant) {
      ++first_digit_exponent;
    } else if (text[i] != '0') {
      significant = true;
    }
  }
  if (i < n && text[i] == '.') {
    ++i;
    for (; i < n && is_digit(text[i]); ++i, ++digits) {
      if (significant) continue;
      --first_digit_exponent;
      if (text[i] != '0') significant = true;
    }
  }
  if (digits == 0) return NumberRead::kNotNumber;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = i < n && text[i] == '-';
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == n || !is_digit(text[i])) return NumberRead::kNotNumber;
    long long exponent = 0;
    for (; i < n && is_digit(text[i]); ++i) {
      if (exponent < 1000000) exponent = exponent * 10 + (text[i] - '0');
    }
    first_digit_exponent += negative ? -exponent : exponent;
  }
  if (i != n) return NumberRead::kNotNumber;

  const char* first = text.data() + (plus ? 1 : 0);
  float v = 0;
  const auto [end, ec] = std::from_chars(first, text.data() + n, v);
  if (ec == std::errc() && end == text.data() + n) {
    value = v;
    return NumberRead::kOk;
  }
  if (ec == std::errc::result_out_of_range && first_digit_exponent < 0) {
    value = text.front() == '-' ? -0.0f : 0.0f;
    return NumberRead::kOk;
  }
  return ec == std::errc::result_out_of_range ? NumberRead::kBeyondSingle : NumberRead::kNotNumber;
}

NumberRead read_number_text(std::string_view text, float& value, FieldDecimal& decimal) {
  return read_simple_number(text, value, decimal) ? NumberRead::kOk
                                                  : read_general_number(text, value);
}

bool is_skipped_line(std::string_view line) {
  const std::string_view content = trim(line);
  return content.empty() || content.front() == '#';
}

bool all_empty(const std::vector<std::string_view>& fields) {
  for (const std::string_view f : fields) {
    if (!f.empty()) return false;
  }
  return true;
}

// A header has no field that reads as a number, not even one too large.
bool is_header(const std::vector<std::string_view>& fields) {
  for (const std::string_view f : fields) {
    float v;
    if (!f.empty() && read_number(f, v) != NumberRead::kNotNumber) return false;
  }
  return true;
}

std::size_t last_needed_column(const TableLayout& layout) {
  std::size_t last = 0;
  for (const InputField f : {kBetaField, kDiameterField, kReynoldsField}) {
    last = std::max(last, layout.column[f]);
  }
  return last;
}

LineKind read_fields(const std::vector<std::string_view>& fields, const TableLayout& layout,
                     TableRow& row, std::string& error) {
  const std::size_t count = fields.size();
  // Under a header, trailing fields after the last one that is needed may be
  // left out: they read as empty.
  if (layout.header && (count > layout.field_count || count <= last_needed_column(layout))) {
    error = "expected " + std::to_string(layout.field_count) +
            " fields, as the header names, found " + std::to_string(count);
    return LineKind::kBad;
  }
  if (!layout.header && count != 3 && count != 4) {
    error = "expected 3 or 4 fields (beta,diameter,reynolds[,measured]), found " +
            std::to_string(count);
    return LineKind::kBad;
  }
  float values[kInputFieldCount] = {};
  FieldDecimal decimals[kInputFieldCount] = {};
  bool has_measured = false;
  for (int f = 0; f < kInputFieldCount; ++f) {
    const std::size_t column = layout.column[f];
    if (column == kNoColumn || column >= count) continue;
    const std::string_view field = fields[column];
    const NumberRead read = read_number_text(field, values[f], decimals[f]);
    if (read == NumberRead::kOk) {
      if (f == kMeasuredField) has_measured = true;
      continue;
    }
    const std::string name = kInputFieldNames[f];
    if (is_missing_value(field)) {
      if (f == kMeasuredField) continue;
      error = field.empty() ? name + " is empty" : name + " is missing (" + quoted(field) + ")";
    } else if (read == NumberRead::kNotNumber) {
      error = name + " " + quoted(field) + " is not a number";
    } else {
      error = name + " " + quoted(field) + " is beyond single precision";
    }
    return LineKind::kBad;
  }
  row.beta = values[kBetaField];
  row.diameter = values[kDiameterField];
  row.reynolds = values[kReynoldsField];
  row.has_measured = has_measured;
  row.measured = has_measured ? values[kMeasuredField] : 0.0f;
  for (int f = 0; f < kInputFieldCount; ++f) row.decimal[f] = decimals[f];
  if (layout.diameter_mm) {
    row.diameter = to_single(static_cast<long double>(row.diameter) / kMillimetresPerInch);
    row.decimal[kDiameterField] = {};
  }
  return LineKind::kData;
}

void input_cell(const TableRow& row, InputField f, bool present, float v, Cell& cell) {
  set_single(cell, present, v);
  cell.digits = row.decimal[f].digits;
  cell.exponent = row.decimal[f].exponent;
}

template <int e>
void cd_cell(const TableRow&, const RowResult& r, Cell& cell) {
  set_single(cell, r.has_cd[e], r.cd[e]);
}

template <int e>
void residual_cell(const TableRow&, const RowResult& r, Cell& cell) {
  set_single(cell, r.has_residual[e], r.residual[e]);
}

// The computed columns of a row, in their order; carried columns follow. Each
// fills its cell in place: a cell returned by value costs more than the rest
// of the writing.
struct OutputColumn {
  const char* name;
  void (*fill)(const TableRow& row, const RowResult& result, Cell& cell);
};

constexpr OutputColumn kRowColumns[] = {
    {"beta", [](const TableRow& row, const RowResult&,
                Cell& cell) { input_cell(row, kBetaField, true, row.beta, cell); }},
    {"diameter", [](const TableRow& row, const RowResult&,
                    Cell& cell) { input_cell(row, kDiameterField, true, row.diameter, cell); }},
    {"reynolds", [](const TableRow& row, const RowResult&,
                    Cell& cell) { input_cell(row, kReynoldsField, true, row.reynolds, cell); }},
    {"measured",
     [](const TableRow& row, const RowResult&, Cell& cell) {
       input_cell(row, kMeasuredField, row.has_measured, row.measured, cell);
     }},
    {"cd_api1990", cd_cell<kApi1990>},
    {"cd_api1985", cd_cell<kApi1985>},
    {"cd_asme1984", cd_cell<kAsme1984>},
    {"residual_api1990", residual_cell<kApi1990>},
    {"residual_api1985", residual_cell<kApi1985>},
    {"residual_asme1984", residual_cell<kAsme1984>},
    {"status_api1990",
     [](const TableRow&, const RowResult& r, Cell& cell) { set_code(cell, r.status_api1990); }},
    {"status_api1985_asme1984", [](const TableRow&, const RowResult& r,
                                   Cell& cell) { set_code(cell, r.status_api1985_asme1984); }},
};

constexpr std::size_t kRowColumnCount = std::size(kRowColumns);

void report(TableRun& run, std::string& err, std::string_view what) {
  run.any_rejected = true;
  err += "korvin-table: line ";
  err += std::to_string(run.line_number);
  err += ": ";
  err += what;
  err += '\n';
}

void stop(TableRun& run, std::string& err, std::string_view what) {
  run.stopped = true;
  err += "korvin-table: ";
  err += what;
  err += '\n';
}

void decide_layout(TableRun& run, std::string& out) {
  run.layout_decided = true;
  run.names = output_names(run.layout);
  if (!run.summary) write_header_line(run.layout.format, run.names, out);
}

void process_line(TableRun& run, std::string_view line, std::string& out, std::string& err) {
  ++run.line_number;
  if (run.line_too_long || line.size() > kMaxLineLength) {
    run.line_too_long = false;
    if (!run.layout_decided) decide_layout(run, out);
    report(run, err, "line is longer than " + std::to_string(kMaxLineLength) + " characters");
    return;
  }
  TableRow row;
  std::string error;
  LineKind kind;
  if (run.layout_decided) {
    kind = read_row(line, run.layout, row, run.fields, error);
  } else {
    kind = read_first_line(line, run.layout, row, run.fields, error);
    if (kind == LineKind::kBadHeader) {
      stop(run, err, "line " + std::to_string(run.line_number) + ": " + error);
      return;
    }
    if (kind != LineKind::kSkipped) decide_layout(run, out);
  }
  if (kind == LineKind::kBad) report(run, err, error);
  if (kind != LineKind::kData) return;
  const RowResult result = evaluate_row(row);
  if (run.plot && row.has_measured) {
    for (int e = 0; e < kEquationCount; ++e) {
      if (result.has_residual[e]) {
        add_plot_point(run.plot_points, e, run.line_number, row.reynolds, result.residual[e]);
      }
    }
  }
  if (run.summary) {
    add_to_summary(run.totals, row, result);
  } else {
    row_cells(run.layout, row, result, run.fields, run.cells);
    write_record(run.layout.format, run.names, run.cells.data(), out);
  }
}

void append_partial(TableRun& run, std::string_view piece) {
  if (run.line_too_long) return;
  if (run.partial_line.size() + piece.size() > kMaxLineLength) {
    run.line_too_long = true;
    run.partial_line.clear();
    return;
  }
  run.partial_line.append(piece);
}

void take_line(TableRun& run, std::string_view piece, std::string& out, std::string& err) {
  if (run.partial_line.empty() && !run.line_too_long) {
    process_line(run, piece, out, err);
  } else {
    append_partial(run, piece);
    process_line(run, run.partial_line, out, err);
    run.partial_line.clear();
  }
}

// Cuts the text into lines at LF, CRLF and a lone CR. A CR that ends a chunk
// ends its line at once; a LF that then starts the next chunk belongs to it.
void feed_lines(TableRun& run, std::string_view chunk, std::string& out, std::string& err) {
  if (run.after_cr && !chunk.empty()) {
    if (chunk.front() == '\n') chunk.remove_prefix(1);
    run.after_cr = false;
  }
  while (!chunk.empty() && !run.stopped) {
    const void* lf = std::memchr(chunk.data(), '\n', chunk.size());
    const std::size_t lf_at =
        lf == nullptr ? chunk.size()
                      : static_cast<std::size_t>(static_cast<const char*>(lf) - chunk.data());
    const void* cr = std::memchr(chunk.data(), '\r', lf_at);
    std::size_t end = lf_at;
    std::size_t line_end_length = 1;
    if (cr != nullptr) {
      end = static_cast<std::size_t>(static_cast<const char*>(cr) - chunk.data());
      if (end + 1 == chunk.size()) {
        run.after_cr = true;
      } else if (chunk[end + 1] == '\n') {
        line_end_length = 2;
      }
    } else if (lf == nullptr) {
      append_partial(run, chunk);
      return;
    }
    take_line(run, chunk.substr(0, end), out, err);
    chunk.remove_prefix(end + line_end_length);
  }
}

// Checks the start of the input once it is long enough (or whole), then
// reads it as any other text.
void check_start(TableRun& run, bool whole, std::string& out, std::string& err) {
  std::size_t skip = 0;
  std::string error;
  run.input_checked = true;
  if (!check_input_start(run.input_start, whole, skip, error)) {
    stop(run, err, error);
    return;
  }
  const std::string start = std::move(run.input_start);
  run.input_start.clear();
  feed_lines(run, std::string_view(start).substr(skip), out, err);
}

}  // namespace

NumberRead read_number(std::string_view text, float& value) {
  FieldDecimal decimal;
  return read_number_text(text, value, decimal);
}

bool is_missing_value(std::string_view field) {
  constexpr std::string_view kMissing[] = {"", "na", "n/a", "nan", "null"};
  for (const std::string_view m : kMissing) {
    if (same_ignoring_case(field, m)) return true;
  }
  return false;
}

LineKind read_row(std::string_view line, const TableLayout& layout, TableRow& row,
                  FieldList& fields, std::string& error) {
  if (is_skipped_line(line)) return LineKind::kSkipped;
  if (!split_fields(line, fields, error)) return LineKind::kBad;
  if (all_empty(fields.fields)) return LineKind::kSkipped;
  return read_fields(fields.fields, layout, row, error);
}

LineKind read_first_line(std::string_view line, TableLayout& layout, TableRow& row,
                         FieldList& fields, std::string& error) {
  if (is_skipped_line(line)) return LineKind::kSkipped;
  if (!split_fields(line, fields, error)) return LineKind::kBad;
  if (all_empty(fields.fields)) return LineKind::kSkipped;
  if (is_header(fields.fields)) {
    return read_header(fields.fields, layout, error) ? LineKind::kHeader : LineKind::kBadHeader;
  }
  return read_fields(fields.fields, layout, row, error);
}

RowResult evaluate_row(const TableRow& row) {
  RowResult r;
  compute_api1985_asme1984(kFlangeTaps, row.reynolds, row.beta, row.diameter, r.cd[kApi1985],
                           r.cd[kAsme1984], r.status_api1985_asme1984);
  compute_api1990(kFlangeTaps, row.reynolds, row.beta, row.diameter, r.cd[kApi1990],
                  r.status_api1990);
  r.has_cd[kApi1990] = r.status_api1990 <= 100;
  r.has_cd[kApi1985] = r.has_cd[kAsme1984] = r.status_api1985_asme1984 <= 100;
  // Without a measured Cd the residuals are against the API 1990 prediction,
  // as on the interactive screen; there is none when that was rejected.
  const bool has_reference = row.has_measured || r.has_cd[kApi1990];
  const float measured = row.has_measured ? row.measured : r.cd[kApi1990];
  for (int e = 0; e < kEquationCount; ++e) {
    r.has_residual[e] =
        has_reference && r.has_cd[e] && compute_residual(measured, r.cd[e], r.residual[e]);
  }
  return r;
}

std::vector<std::string> output_names(const TableLayout& layout) {
  std::vector<std::string> names;
  for (const OutputColumn& c : kRowColumns) names.emplace_back(c.name);
  names.insert(names.end(), layout.carried_names.begin(), layout.carried_names.end());
  return names;
}

void row_cells(const TableLayout& layout, const TableRow& row, const RowResult& result,
               const FieldList& fields, std::vector<Cell>& cells) {
  cells.resize(kRowColumnCount + layout.carried.size());
  for (std::size_t i = 0; i < kRowColumnCount; ++i) kRowColumns[i].fill(row, result, cells[i]);
  for (std::size_t i = 0; i < layout.carried.size(); ++i) {
    const std::size_t column = layout.carried[i];
    set_text(cells[kRowColumnCount + i],
             column < fields.fields.size() ? fields.fields[column] : std::string_view());
  }
}

void write_row(const TableRow& row, const RowResult& result, std::string& out) {
  static const TableLayout positional;
  static const std::vector<std::string> names = output_names(positional);
  std::vector<Cell> cells;
  row_cells(positional, row, result, FieldList{}, cells);
  write_record(OutputFormat::kCsv, names, cells.data(), out);
}

void add_to_summary(Summary& summary, const TableRow& row, const RowResult& result) {
  if (!row.has_measured) return;
  for (int e = 0; e < kEquationCount; ++e) {
    if (result.has_residual[e]) add(summary.stats[e], result.residual[e]);
  }
}

void merge_stats(ResidualStats& into, const ResidualStats& later) {
  if (later.count == 0) return;
  if (into.count == 0) {
    into = later;
    return;
  }
  const long double a = static_cast<long double>(into.count);
  const long double b = static_cast<long double>(later.count);
  const long double n = a + b;
  const long double delta = later.mean - into.mean;
  into.mean += delta * (b / n);
  into.sum_squares += later.sum_squares + delta * delta * (a * b / n);
  into.count += later.count;
  into.min = std::min(into.min, later.min);
  into.max = std::max(into.max, later.max);
}

void merge_summary(Summary& into, const Summary& later) {
  for (int e = 0; e < kEquationCount; ++e) merge_stats(into.stats[e], later.stats[e]);
}

void write_summary(const Summary& summary, OutputFormat format, std::string& out) {
  static const std::vector<std::string> names = {"equation", "count", "mean",
                                                 "stddev",   "min",   "max"};
  write_header_line(format, names, out);
  for (int e = 0; e < kEquationCount; ++e) {
    const ResidualStats& s = summary.stats[e];
    const Cell cells[] = {
        text_cell(kEquationNames[e]),
        code_cell(s.count),
        statistic_cell(s.count > 0, s.mean),
        statistic_cell(s.count > 1, s.count > 1 ? std::sqrt(s.sum_squares / (s.count - 1)) : 0),
        statistic_cell(s.count > 0, s.min),
        statistic_cell(s.count > 0, s.max),
    };
    write_record(format, names, cells, out);
  }
}

void table_begin(TableRun& run, std::string&) {
  run.layout_decided = false;
  run.input_checked = false;
}

void table_feed(TableRun& run, std::string_view chunk, std::string& out, std::string& err) {
  if (run.stopped) return;
  if (!run.input_checked) {
    const std::size_t take =
        std::min(chunk.size(), run.input_check_length - run.input_start.size());
    run.input_start.append(chunk.substr(0, take));
    chunk.remove_prefix(take);
    if (run.input_start.size() < run.input_check_length) return;
    check_start(run, false, out, err);
  }
  if (!run.stopped) feed_lines(run, chunk, out, err);
}

void table_end(TableRun& run, std::string& out, std::string& err) {
  if (!run.stopped && !run.input_checked) check_start(run, true, out, err);
  if (run.stopped) return;
  if (!run.partial_line.empty() || run.line_too_long) {
    process_line(run, run.partial_line, out, err);
    run.partial_line.clear();
  }
  if (run.stopped) return;
  if (!run.layout_decided) decide_layout(run, out);
  if (run.summary) write_summary(run.totals, run.layout.format, out);
}
