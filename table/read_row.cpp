// Reading korvin-table's input: plain decimals to the nearest single, and
// lines into rows.

#include <charconv>
#include <cstring>
#include <system_error>

#include "table/row_text.h"
#include "table/table.h"

namespace {

constexpr const char* kFieldNames[] = {"beta", "diameter", "reynolds", "measured"};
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
bool read_simple_number(std::string_view text, float& value, double& nearest, FieldText& decimal) {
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
                            FieldText& decimal) {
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

}  // namespace

LineKind read_row_fields(std::string_view line, bool first_content, bool diameter_in_mm,
                         TableRow& row, std::string& error, FieldText (&text)[kFieldCount]) {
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
  double nearest[4] = {};
  for (std::size_t f = 0; f < count; ++f) {
    const std::string_view name = kFieldNames[f];
    if (fields[f].empty()) {
      if (f == 3) break;  // an empty fourth field: no measured Cd
      error = std::string(name) + " is empty";
      return LineKind::kBad;
    }
    switch (read_number_text(fields[f], values[f], nearest[f], text[f])) {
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
  row.reynolds = values[2];
  row.has_measured = count == 4 && !fields[3].empty();
  row.measured = row.has_measured ? values[3] : 0.0f;
  row.beta_double = nearest[0];
  row.reynolds_double = nearest[2];
  row.measured_double = row.has_measured ? nearest[3] : 0.0;
  row.diameter_in_mm = diameter_in_mm;
  if (diameter_in_mm) {
    row.diameter_field = values[1];
    row.diameter_mm = nearest[1];
    inches_from_millimetres(fields[1], nearest[1], row.diameter, row.diameter_double);
  } else {
    row.diameter_field = 0;
    row.diameter = values[1];
    row.diameter_double = nearest[1];
    row.diameter_mm = nearest[1] * kMillimetresPerInch;
  }
  return LineKind::kData;
}

NumberRead read_number(std::string_view text, float& value) {
  double nearest;
  return read_number(text, value, nearest);
}

NumberRead read_number(std::string_view text, float& value, double& nearest) {
  FieldText decimal;
  return read_number_text(text, value, nearest, decimal);
}

LineKind read_row(std::string_view line, bool first_content, TableRow& row, std::string& error,
                  bool diameter_in_mm) {
  FieldText text[kFieldCount];
  return read_row_fields(line, first_content, diameter_in_mm, row, error, text);
}
