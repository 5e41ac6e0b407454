// Reading korvin-table's input: plain decimals to the nearest single (and
// double), and lines into rows with the layout of the input.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "table/table.h"

namespace {

constexpr std::size_t kMaxQuotedField = 40;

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

// A decimal of at most 19 digits (leading zeros included, so that m cannot
// overflow) and an exponent of at most 4 digits: m * 10^exponent.
struct PlainDecimal {
  bool negative = false;
  std::uint64_t m = 0;
  int exponent = 0;
};

inline bool parse_plain_decimal(std::string_view text, PlainDecimal& d) {
  const char* p = text.data();
  const char* const end = p + text.size();
  d.negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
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
  d.m = m;
  d.exponent = exponent;
  return true;
}

// The plain decimals of everyday data, read without the general reader: with
// digits m <= 2^24 and a power of ten up to 10^10, m and the power are exact
// singles (and doubles), and one division or product rounds m * 10^e to the
// nearest single (double). Returns false, leaving value alone, for every
// other text.
bool read_simple_number(std::string_view text, float& value, double& nearest,
                        FieldDecimal& decimal) {
  PlainDecimal d;
  if (!parse_plain_decimal(text, d)) return false;
  std::uint64_t m = d.m;
  int exponent = d.exponent;
  if (m == 0) {
    value = d.negative ? -0.0f : 0.0f;
    nearest = value;
    return true;
  }
  if (m > (1u << 24) || exponent < -10 || exponent > 10) return false;
  const float magnitude = exponent < 0 ? static_cast<float>(m) / kExactPowersOfTen[-exponent]
                                       : static_cast<float>(m) * kExactPowersOfTen[exponent];
  const double wide = exponent < 0 ? static_cast<double>(m) / kExactPowersOfTen[-exponent]
                                   : static_cast<double>(m) * kExactPowersOfTen[exponent];
  value = d.negative ? -magnitude : magnitude;
  nearest = d.negative ? -wide : wide;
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
NumberRead read_general_number(std::string_view text, float& value, double& nearest) {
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
  const bool in_range = ec == std::errc() && end == text.data() + n;
  if (!in_range && !(ec == std::errc::result_out_of_range && first_digit_exponent < 0)) {
    return ec == std::errc::result_out_of_range ? NumberRead::kBeyondSingle
                                                : NumberRead::kNotNumber;
  }
  value = in_range ? v : text.front() == '-' ? -0.0f : 0.0f;
  // Whatever the single range holds, the double range does; below it, zero.
  double wide = 0;
  if (std::from_chars(first, text.data() + n, wide).ec != std::errc()) wide = value;
  nearest = wide;
  return NumberRead::kOk;
}

NumberRead read_number_text(std::string_view text, float& value, double& nearest,
                            FieldDecimal& decimal) {
  return read_simple_number(text, value, nearest, decimal)
             ? NumberRead::kOk
             : read_general_number(text, value, nearest);
}

constexpr double kMillimetresPerInch = 25.4;

// D in inches from the text of D in millimetres: m * 10^e / 25.4 is
// m * 10^(e+1) / 254, a quotient of two exact doubles for the decimals of
// everyday data, so one division rounds it to the nearest double, and one of
// extended operands (rounded once more) to the nearest single. Other texts
// are read and divided in extended precision: rounded to double or single,
// that is the nearest value but within 2^-63 of a tie between two.
void inches_from_millimetres(std::string_view text, double mm, float& inches,
                             double& inches_double) {
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  PlainDecimal d;
  if (parse_plain_decimal(text, d) && d.m <= kExactLimit) {
    std::uint64_t numerator = d.m;
    std::uint64_t denominator = 254;
    bool exact = true;
    for (int k = d.exponent + 1; k > 0 && exact; --k) {
      exact = numerator <= kExactLimit / 10;
      numerator *= 10;
    }
    for (int k = d.exponent + 1; k < 0 && exact; ++k) {
      exact = denominator <= kExactLimit / 10;
      denominator *= 10;
    }
    if (exact) {
      const double q = static_cast<double>(numerator) / static_cast<double>(denominator);
      const long double qx =
          static_cast<long double>(numerator) / static_cast<long double>(denominator);
      inches_double = d.negative ? -q : q;
      inches = static_cast<float>(d.negative ? -qx : qx);
      return;
    }
  }
  long double wide = mm;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::from_chars(text.data(), text.data() + text.size(), wide);
  const long double q = wide * 10 / 254;
  inches_double = static_cast<double>(q);
  inches = static_cast<float>(q);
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
  double nearest[kInputFieldCount] = {};
  FieldDecimal decimals[kInputFieldCount] = {};
  bool has_measured = false;
  for (int f = 0; f < kInputFieldCount; ++f) {
    const std::size_t column = layout.column[f];
    if (column == kNoColumn || column >= count) continue;
    const std::string_view field = fields[column];
    const NumberRead read = read_number_text(field, values[f], nearest[f], decimals[f]);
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
  row.reynolds = values[kReynoldsField];
  row.has_measured = has_measured;
  row.measured = has_measured ? values[kMeasuredField] : 0.0f;
  for (int f = 0; f < kInputFieldCount; ++f) row.decimal[f] = decimals[f];
  row.beta_double = nearest[kBetaField];
  row.reynolds_double = nearest[kReynoldsField];
  row.measured_double = has_measured ? nearest[kMeasuredField] : 0.0;
  row.diameter_in_mm = layout.diameter_mm;
  if (layout.diameter_mm) {
    row.diameter_field = values[kDiameterField];
    row.diameter_mm = nearest[kDiameterField];
    inches_from_millimetres(fields[layout.column[kDiameterField]], nearest[kDiameterField],
                            row.diameter, row.diameter_double);
  } else {
    row.diameter_field = 0;
    row.diameter = values[kDiameterField];
    row.diameter_double = nearest[kDiameterField];
    row.diameter_mm = nearest[kDiameterField] * kMillimetresPerInch;
  }
  return LineKind::kData;
}

}  // namespace

NumberRead read_number(std::string_view text, float& value) {
  double nearest;
  return read_number(text, value, nearest);
}

NumberRead read_number(std::string_view text, float& value, double& nearest) {
  FieldDecimal decimal;
  return read_number_text(text, value, nearest, decimal);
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
