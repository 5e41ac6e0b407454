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

constexpr const char* kFieldNames[] = {"beta", "diameter", "reynolds", "measured"};
constexpr const char* kEquationNames[kEquationCount] = {"api1990", "api1985", "asme1984"};
constexpr std::int16_t kFlangeTaps = 1;
constexpr std::size_t kMaxQuotedField = 40;
constexpr std::size_t kFieldCount = 4;

// The decimal of an input field when it is the shortest decimal of the single
// read from it, so that writing the field needs no search for it.
struct FieldText {
  std::uint32_t digits = 0;  // 0: not known
  int exponent = 0;
};

constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Something a reader would take for a mistyped number rather than a word.
bool starts_like_number(std::string_view s) {
  const char c = s.front();
  return is_digit(c) || c == '+' || c == '-' || c == '.';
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

// A row of text is at most 10 reals, 2 codes of 6 characters and 12
// separators.
constexpr std::size_t kRowTextSize = 10 * kMaxShortestFloatLength + 2 * 6 + 12;

// The shortest text that reads back to the same single, or nothing; then a
// comma.
char* put_field(char* p, bool present, float v) {
  if (present) p = put_shortest(p, v);
  *p = ',';
  return p + 1;
}

char* put_code(char* p, std::int16_t code, char sep) {
  p = std::to_chars(p, p + 6, code).ptr;
  *p = sep;
  return p + 1;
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
void put_statistic(std::string& out, long double v) {
  const float f = to_single(v);
  if (!std::isfinite(f)) return;
  char buf[kMaxShortestFloatLength];
  out.append(buf, static_cast<std::size_t>(put_shortest(buf, f) - buf));
}

// The plain decimals of everyday data, read without the general reader: with
// digits m <= 2^24 and a power of ten up to 10^10, m and the power are exact
// singles and one single division or product rounds m * 10^e to the nearest
// single. Returns false, leaving value alone, for every other text.
bool read_simple_number(std::string_view text, float& value, FieldText& decimal) {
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

NumberRead read_number_text(std::string_view text, float& value, FieldText& decimal) {
  return read_simple_number(text, value, decimal) ? NumberRead::kOk
                                                  : read_general_number(text, value);
}

char* put_input_field(char* p, bool present, float v, const FieldText& decimal) {
  if (present && decimal.digits != 0) {
    p = put_shortest_decimal(p, std::signbit(v), decimal.digits, decimal.exponent);
    *p = ',';
    return p + 1;
  }
  return put_field(p, present, v);
}

// read_row, also giving the decimal of each field where it is the shortest.
LineKind read_row_fields(std::string_view line, bool first_content, TableRow& row,
                         std::string& error, FieldText (&text)[kFieldCount]) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string_view content = trim(line);
  if (content.empty() || content.front() == '#') return LineKind::kSkipped;

  std::string_view fields[4];
  std::size_t count = 0;
  for (std::string_view rest = content;; ++count) {
    const std::size_t comma = rest.find(',');
    if (count < 4) fields[count] = trim(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  ++count;

  float first_value;
  if (first_content && !fields[0].empty() && !starts_like_number(fields[0]) &&
      read_number(fields[0], first_value) != NumberRead::kOk) {
    return LineKind::kHeader;
  }
  if (count != 3 && count != 4) {
    error = "expected 3 or 4 fields (beta,diameter,reynolds[,measured]), found " +
            std::to_string(count);
    return LineKind::kBad;
  }
  float values[4] = {};
  for (std::size_t f = 0; f < count; ++f) {
    const std::string_view name = kFieldNames[f];
    if (fields[f].empty()) {
      if (f == 3) break;  // an empty fourth field: no measured Cd
      error = std::string(name) + " is empty";
      return LineKind::kBad;
    }
    switch (read_number_text(fields[f], values[f], text[f])) {
      case NumberRead::kOk:
        break;
      case NumberRead::kNotNumber:
        error = std::string(name) + " " + quoted(fields[f]) + " is not a number";
        return LineKind::kBad;
      case NumberRead::kBeyondSingle:
        error = std::string(name) + " " + quoted(fields[f]) + " is beyond single precision";
        return LineKind::kBad;
    }
  }
  row.beta = values[0];
  row.diameter = values[1];
  row.reynolds = values[2];
  row.has_measured = count == 4 && !fields[3].empty();
  row.measured = row.has_measured ? values[3] : 0.0f;
  return LineKind::kData;
}

// write_row, taking the input fields from their decimals where known.
void write_row_fields(const TableRow& row, const RowResult& result,
                      const FieldText (&text)[kFieldCount], std::string& out) {
  char buf[kRowTextSize];
  char* p = buf;
  p = put_input_field(p, true, row.beta, text[0]);
  p = put_input_field(p, true, row.diameter, text[1]);
  p = put_input_field(p, true, row.reynolds, text[2]);
  p = put_input_field(p, row.has_measured, row.measured, text[3]);
  for (int e = 0; e < kEquationCount; ++e) p = put_field(p, result.has_cd[e], result.cd[e]);
  for (int e = 0; e < kEquationCount; ++e) {
    p = put_field(p, result.has_residual[e], result.residual[e]);
  }
  p = put_code(p, result.status_api1990, ',');
  p = put_code(p, result.status_api1985_asme1984, '\n');
  out.append(buf, static_cast<std::size_t>(p - buf));
}

void report(TableRun& run, std::string& err, std::string_view what) {
  run.any_rejected = true;
  err += "korvin-table: line ";
  err += std::to_string(run.line_number);
  err += ": ";
  err += what;
  err += '\n';
}

void process_line(TableRun& run, std::string_view line, std::string& out, std::string& err) {
  ++run.line_number;
  if (run.line_too_long || line.size() > kMaxLineLength) {
    run.line_too_long = false;
    run.content_seen = true;
    report(run, err, "line is longer than " + std::to_string(kMaxLineLength) + " characters");
    return;
  }
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (run.line_number == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    line.remove_prefix(kByteOrderMark.size());
  }
  TableRow row;
  std::string error;
  FieldText text[kFieldCount];
  const LineKind kind = read_row_fields(line, !run.content_seen, row, error, text);
  if (kind == LineKind::kSkipped) return;
  run.content_seen = true;
  if (kind == LineKind::kBad) report(run, err, error);
  if (kind != LineKind::kData) return;
  const RowResult result = evaluate_row(row);
  if (run.summary) {
    add_to_summary(run.totals, row, result);
  } else {
    write_row_fields(row, result, text, out);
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

}  // namespace

NumberRead read_number(std::string_view text, float& value) {
  FieldText decimal;
  return read_number_text(text, value, decimal);
}

LineKind read_row(std::string_view line, bool first_content, TableRow& row, std::string& error) {
  FieldText text[kFieldCount];
  return read_row_fields(line, first_content, row, error, text);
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

void write_row(const TableRow& row, const RowResult& result, std::string& out) {
  const FieldText text[kFieldCount];
  write_row_fields(row, result, text, out);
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

void write_summary(const Summary& summary, std::string& out) {
  out += kSummaryHeader;
  for (int e = 0; e < kEquationCount; ++e) {
    const ResidualStats& s = summary.stats[e];
    out += kEquationNames[e];
    out += ',';
    out += std::to_string(s.count);
    out += ',';
    if (s.count > 0) put_statistic(out, s.mean);
    out += ',';
    if (s.count > 1) put_statistic(out, std::sqrt(s.sum_squares / (s.count - 1)));
    out += ',';
    if (s.count > 0) put_statistic(out, s.min);
    out += ',';
    if (s.count > 0) put_statistic(out, s.max);
    out += '\n';
  }
}

void table_begin(TableRun& run, std::string& out) {
  if (!run.summary) out += kTableHeader;
}

void table_feed(TableRun& run, std::string_view chunk, std::string& out, std::string& err) {
  while (!chunk.empty()) {
    const void* nl = std::memchr(chunk.data(), '\n', chunk.size());
    if (nl == nullptr) {
      append_partial(run, chunk);
      return;
    }
    const std::size_t length = static_cast<const char*>(nl) - chunk.data();
    const std::string_view piece = chunk.substr(0, length);
    if (run.partial_line.empty() && !run.line_too_long) {
      process_line(run, piece, out, err);
    } else {
      append_partial(run, piece);
      process_line(run, run.partial_line, out, err);
      run.partial_line.clear();
    }
    chunk.remove_prefix(length + 1);
  }
}

void table_end(TableRun& run, std::string& out, std::string& err) {
  if (!run.partial_line.empty() || run.line_too_long) {
    process_line(run, run.partial_line, out, err);
    run.partial_line.clear();
  }
  if (run.summary) write_summary(run.totals, out);
}
