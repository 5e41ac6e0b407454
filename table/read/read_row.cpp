// Reading korvin-table's input lines into rows with the column mapping of
// the input.

#include "table/read/read_row.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/read/decimal_comma.h"
#include "table/read/input_check.h"
#include "table/read/text.h"

namespace korvin {
namespace {

constexpr std::size_t kMaxQuotedField = 40;

// The field as it may appear in a message: printable, and not too long.
std::string quoted(std::string_view field) { return '"' + printable(field, kMaxQuotedField) + '"'; }

constexpr double kMillimetresPerInch = 25.4;
constexpr double kMetresPerInch = 0.0254;
constexpr double kMetresPerMillimetre = 0.001;

// D in inches from the text of D in millimetres: m * 10^e / 25.4 is
// m * 10^(e+1) / 254, a quotient of two exact doubles for the decimals of
// everyday data, so one division rounds it to the nearest double, and one of
// extended operands (rounded once more) to the nearest single. Other texts
// are read and divided in extended precision: rounded to double or single,
// that is the nearest value but within 2^-63 of a tie between two.
void inches_from_millimetres(std::string_view text, const DecimalScan& d, double mm, float& inches,
                             double& inches_double) {
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  if (d.short_form && d.m <= kExactLimit) {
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
  if (d.plus) text.remove_prefix(1);
  std::from_chars(text.data(), text.data() + text.size(), wide);
  const long double q = wide * 10 / 254;
  inches_double = static_cast<double>(q);
  inches = static_cast<float>(q);
}

bool is_blank_line(std::string_view line) { return trim(line).empty(); }

// Comments are read only before the header (or the first row).
bool is_comment_line(std::string_view line) {
  const std::string_view content = trim(line);
  return !content.empty() && content.front() == '#';
}

bool all_empty(const std::vector<std::string_view>& fields) {
  for (const std::string_view f : fields) {
    if (!trim(f).empty()) return false;
  }
  return true;
}

// A number as the line format reads it: blanks around it dropped, a decimal
// comma made a point (into room) where the format has them.
std::string_view number_text(std::string_view field, const LineFormat& format,
                             DecimalPointRoom& room) {
  field = trim(field);
  return format.decimal_comma ? with_decimal_point(field, room) : field;
}

// A header names the needed columns, or has no field that reads as a number,
// not even one too large.
bool is_header(const std::vector<std::string_view>& fields, const ColumnMapping& mapping) {
  if (names_needed_columns(fields, mapping.choice)) return true;
  for (const std::string_view f : fields) {
    DecimalPointRoom room;
    const std::string_view text = number_text(f, mapping.line, room);
    float v;
    if (!text.empty() && read_number(text, v) != NumberRead::kNotNumber) return false;
  }
  return true;
}

LineKind bad(RowFault* fault, FaultKind kind, int field = kNoField) {
  if (fault != nullptr) *fault = {kind, field};
  return LineKind::kBad;
}

// The values of a JSON Lines object in the order of the first line's keys: a
// key left out is an empty field; a key the first line did not have is
// refused, so that no value is lost unseen.
bool json_fields(std::string_view line, const LineFormat& format, FieldList& list,
                 std::string& error) {
  if (!parse_json_object_line(line, list.json, error)) return false;
  const std::vector<std::string>& keys = format.keys;
  list.fields.assign(keys.size(), std::string_view());
  const std::vector<JsonMember>& members = list.json.members;
  for (std::size_t i = 0; i < members.size(); ++i) {
    std::size_t k = i;
    if (k >= keys.size() || keys[k] != members[i].key) {
      k = 0;
      while (k < keys.size() && keys[k] != members[i].key) ++k;
    }
    if (k == keys.size()) {
      error = "JSON: the key \"" + std::string(members[i].key) +
              "\" is not among the keys of the first line";
      return false;
    }
    list.fields[k] = members[i].text;
  }
  return true;
}

LineKind split_line(std::string_view line, const LineFormat& format, FieldList& list,
                    std::string& error, RowFault* fault) {
  if (format.json_lines) {
    return json_fields(line, format, list, error) ? LineKind::kData : bad(fault, FaultKind::kJson);
  }
  if (!split_fields(line, format.dialect, list, error)) return bad(fault, FaultKind::kQuotes);
  return LineKind::kData;
}

std::size_t last_needed_column(const ColumnMapping& mapping) {
  const std::size_t* const c = mapping.column;
  return std::max({c[kBetaInput], c[kDiameterInput], c[kReynoldsInput]});
}

// Raw rows are reduced first; read_fields reads them as their reduced rows.
LineKind read_raw_fields(const std::vector<std::string_view>& fields, const ColumnMapping& mapping,
                         TableRow& row, std::string& error, RowFault* fault);

bool read_row_taps(const std::vector<std::string_view>& fields, const ColumnMapping& mapping,
                   Taps& taps, std::string& error) {
  taps = mapping.taps;
  const std::size_t column = mapping.raw_column[kTapsInput];
  if (column == kNoColumn || column >= fields.size() || is_missing_value(fields[column])) {
    return true;
  }
  if (read_taps(fields[column], taps)) return true;
  error = "taps " + quoted(fields[column]) + " is not flange, corner or D-D/2";
  return false;
}

// A reduced row from its fields read to the nearest single and double; the
// diameter's text and scan are read only for a diameter in millimetres.
void fill_row(const float* values, const double* nearest, bool has_measured, bool diameter_mm,
              std::string_view diameter_text, const DecimalScan& diameter_scan, TableRow& row) {
  row.beta = values[kBetaInput];
  row.reynolds = values[kReynoldsInput];
  row.has_measured = has_measured;
  row.measured = has_measured ? values[kMeasuredInput] : 0.0f;
  row.beta_double = nearest[kBetaInput];
  row.reynolds_double = nearest[kReynoldsInput];
  row.measured_double = has_measured ? nearest[kMeasuredInput] : 0.0;
  row.diameter_in_mm = diameter_mm;
  for (FieldDecimal& d : row.decimal) d = {};  // the texts are kept instead
  row.raw = false;
  row.bore = 0;
  row.epsilon = 1;
  row.pressure_ratio = kAbsent;
  if (diameter_mm) {
    row.diameter_field = values[kDiameterInput];
    row.diameter_mm = nearest[kDiameterInput];
    inches_from_millimetres(diameter_text, diameter_scan, nearest[kDiameterInput], row.diameter,
                            row.diameter_double);
  } else {
    row.diameter_field = 0;
    row.diameter = values[kDiameterInput];
    row.diameter_double = nearest[kDiameterInput];
    row.diameter_mm = nearest[kDiameterInput] * kMillimetresPerInch;
  }
}

LineKind read_fields(const std::vector<std::string_view>& fields, const ColumnMapping& mapping,
                     TableRow& row, std::string& error, RowFault* fault) {
  if (mapping.raw) return read_raw_fields(fields, mapping, row, error, fault);
  // Most inputs have no taps column: the command line's taps, without a call.
  if (mapping.raw_column[kTapsInput] == kNoColumn) {
    row.taps = mapping.taps;
  } else if (!read_row_taps(fields, mapping, row.taps, error)) {
    return bad(fault, FaultKind::kOther);
  }
  const std::size_t count = fields.size();
  // Under a header, trailing fields after the last one that is needed may be
  // left out: they read as empty.
  if (mapping.header && (count > mapping.field_count || count <= last_needed_column(mapping))) {
    error = "expected " + std::to_string(mapping.field_count) +
            " fields, as the header names, found " + std::to_string(count);
    return bad(fault, FaultKind::kFieldCount);
  }
  if (!mapping.header && count != 3 && count != 4) {
    error = "expected 3 or 4 fields (beta,diameter,reynolds[,measured]), found " +
            std::to_string(count);
    return bad(fault, FaultKind::kFieldCount);
  }
  float values[kInputFieldCount] = {};
  double nearest[kInputFieldCount] = {};
  DecimalScan diameter_scan;  // for the millimetres, which read its digits again
  std::string_view texts[kInputFieldCount] = {};
  DecimalPointRoom rooms[kInputFieldCount];
  bool has_measured = false;
  for (int f = 0; f < kInputFieldCount; ++f) {
    const std::size_t column = mapping.column[f];
    if (column == kNoColumn || column >= count) continue;
    const std::string_view written = trim(fields[column]);
    // number_text, but for the trim already done.
    const std::string_view field =
        mapping.line.decimal_comma ? with_decimal_point(written, rooms[f]) : written;
    texts[f] = field;
    const NumberRead read =
        read_number(field, values[f], nearest[f],
                    f == kDiameterInput && mapping.diameter_mm ? &diameter_scan : nullptr);
    if (read == NumberRead::kOk) {
      row.text[f] = written;
      if (f == kMeasuredInput) has_measured = true;
      continue;
    }
    const std::string name = kInputFieldNames[f];
    if (is_missing_value(written)) {
      if (f == kMeasuredInput) continue;
      error = written.empty() ? name + " is empty" : name + " is missing (" + quoted(written) + ")";
      return bad(fault, written.empty() ? FaultKind::kEmpty : FaultKind::kMissing, f);
    }
    if (read == NumberRead::kNotNumber) {
      error = name + " " + quoted(written) + " is not a number";
      // One comma and no point: a decimal comma, which --decimal-comma reads;
      // not thousands separators (2,500,000 or 2.500,5), which it would not.
      const bool comma = !mapping.line.decimal_comma &&
                         std::count(field.begin(), field.end(), ',') == 1 &&
                         field.find('.') == std::string_view::npos;
      return bad(fault, comma ? FaultKind::kDecimalComma : FaultKind::kNotNumber, f);
    }
    error = name + " " + quoted(written) + " is beyond single precision";
    return bad(fault, FaultKind::kBeyondSingle, f);
  }
  fill_row(values, nearest, has_measured, mapping.diameter_mm, texts[kDiameterInput], diameter_scan,
           row);
  return LineKind::kData;
}

// A raw field to the nearest double: raw quantities need not fit a single.
bool read_raw_number(std::string_view field, const char* name, double& value, std::string& error) {
  float single;
  const NumberRead read = read_number(field, single, value);
  if (read == NumberRead::kOk) return true;
  if (read == NumberRead::kBeyondSingle) {
    const std::string_view digits = field.front() == '+' ? field.substr(1) : field;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc() && end == digits.data() + digits.size()) return true;
    error = std::string(name) + " " + quoted(field) + " is beyond double precision";
    return false;
  }
  error = std::string(name) + " " + quoted(field) + " is not a number";
  return false;
}

// The SI value of a raw field; kAbsent where it is missing. A length without
// a unit of its own is in the unit of the diameter.
bool raw_value(const std::vector<std::string_view>& fields, const ColumnMapping& mapping, int field,
               double& value, std::string& error) {
  value = kAbsent;
  const std::size_t column = mapping.raw_column[field];
  if (column == kNoColumn || column >= fields.size() || is_missing_value(fields[column])) {
    return true;
  }
  double nearest;
  DecimalPointRoom room;
  if (!read_raw_number(number_text(fields[column], mapping.line, room), kRawInputNames[field],
                       nearest, error)) {
    return false;
  }
  value = mapping.raw_scale[field].to_si(nearest);
  if (field == kBoreInput && !mapping.unit_named[field]) {
    value = nearest * (mapping.diameter_mm ? kMetresPerMillimetre : kMetresPerInch);
  }
  return true;
}

// An expansion coefficient from its column or from the material's.
bool raw_alpha(const std::vector<std::string_view>& fields, const ColumnMapping& mapping,
               int alpha_field, int material_field, double& alpha, std::string& error) {
  if (!raw_value(fields, mapping, alpha_field, alpha, error)) return false;
  const std::size_t column = mapping.raw_column[material_field];
  if (column == kNoColumn || column >= fields.size() || is_missing_value(fields[column])) {
    return true;
  }
  if (is_given(alpha)) {
    error = std::string(kRawInputNames[alpha_field]) + " and " + kRawInputNames[material_field] +
            " are both given: give one of them";
    return false;
  }
  if (material_expansion(fields[column], alpha)) return true;
  error = std::string(kRawInputNames[material_field]) + " " + quoted(fields[column]) +
          " is not a known material (" + std::string(material_names()) + ")";
  return false;
}

// The reduction's values read as the reduced row of their shortest texts
// would be, the first field_count of beta, diameter, reynolds and measured;
// false, leaving row to that reading, where a value needs its text.
bool read_reduction(const double* values, int field_count, bool diameter_mm, TableRow& row) {
  float singles[kInputFieldCount] = {};
  double nearest[kInputFieldCount] = {};
  for (int f = 0; f < field_count; ++f) {
    if (!single_of_shortest_text(values[f], singles[f])) return false;
    nearest[f] = values[f];
  }
  // A diameter in millimetres is made inches from its digits.
  char text[32];
  std::string_view diameter_text;
  DecimalScan scan;
  if (diameter_mm) {
    const auto end = std::to_chars(text, text + sizeof text, values[kDiameterInput]).ptr;
    diameter_text = std::string_view(text, static_cast<std::size_t>(end - text));
    if (read_number(diameter_text, singles[kDiameterInput], nearest[kDiameterInput], &scan) !=
        NumberRead::kOk) {
      return false;
    }
  }
  fill_row(singles, nearest, field_count > kMeasuredInput, diameter_mm, diameter_text, scan, row);
  return true;
}

LineKind read_raw_fields(const std::vector<std::string_view>& fields, const ColumnMapping& mapping,
                         TableRow& row, std::string& error, RowFault* fault) {
  const std::size_t count = fields.size();
  if (count > mapping.field_count) {
    error = "expected " + std::to_string(mapping.field_count) +
            " fields, as the header names, found " + std::to_string(count);
    return bad(fault, FaultKind::kFieldCount);
  }
  const auto reject = [fault] { return bad(fault, FaultKind::kRawRow); };
  Taps taps;
  if (!read_row_taps(fields, mapping, taps, error)) return reject();
  RawRow raw;
  double* const numbers[] = {&raw.qm, &raw.dp,    &raw.p1,   &raw.p2,         &raw.rho1,
                             &raw.mu, &raw.kappa, &raw.bore, &raw.temperature};
  for (int f = kQmInput; f <= kTemperatureInput; ++f) {
    if (!raw_value(fields, mapping, f, *numbers[f], error)) return reject();
  }
  double reference;
  if (!raw_value(fields, mapping, kReferenceTemperatureInput, reference, error)) {
    return reject();
  }
  if (is_given(reference)) raw.reference_temperature = reference;
  if (!raw_alpha(fields, mapping, kBoreAlphaInput, kBoreMaterialInput, raw.bore_alpha, error) ||
      !raw_alpha(fields, mapping, kPipeAlphaInput, kPipeMaterialInput, raw.pipe_alpha, error)) {
    return reject();
  }
  const std::size_t diameter_column = mapping.column[kDiameterInput];
  if (diameter_column < count && !is_missing_value(fields[diameter_column])) {
    double nearest;
    DecimalPointRoom room;
    if (!read_raw_number(number_text(fields[diameter_column], mapping.line, room), "diameter",
                         nearest, error)) {
      return reject();
    }
    raw.diameter = mapping.diameter_unit_named
                       ? mapping.diameter_scale.to_si(nearest)
                       : nearest * (mapping.diameter_mm ? kMetresPerMillimetre : kMetresPerInch);
  }

  double uncertainty[5];
  for (int f = kUDpInput; f <= kUQmInput; ++f) {
    double& u = uncertainty[f - kUDpInput];
    if (!raw_value(fields, mapping, f, u, error)) return reject();
    // A named unit (%) gives a fraction; without one the column is in percent.
    if (!is_given(u)) u = 0;
    if (mapping.unit_named[f]) u *= 100;
    if (!(u >= 0) || !std::isfinite(u)) {
      error = std::string(kRawInputNames[f]) + " must be 0 or above";
      return reject();
    }
  }
  // A row solved for a quantity goes through the same checks and thermal
  // correction, with a stand-in for the quantity it leaves out.
  RawRow checked = raw;
  if (mapping.solve) {
    switch (mapping.solve_mode) {
      case SolveMode::kMassFlow:
        checked.qm = 1;
        break;
      case SolveMode::kDifferentialPressure:
        // Below any upstream pressure, so that a gas passes.
        checked.dp = is_given(raw.p1) && raw.p1 > 0 ? raw.p1 * 1e-6 : 1;
        break;
      case SolveMode::kBore:
        checked.bore = raw.diameter / 2;
        if (is_given(raw.temperature) && !is_given(raw.bore_alpha)) checked.bore_alpha = 0;
        break;
    }
  }
  ReducedRow reduced;
  if (!reduce_raw_row(checked, mapping.expansibility, reduced, error)) return reject();

  // The reduction as the shortest texts of its doubles, read as a reduced row.
  // A solved row has no measured C, and what its stand-in decides is read as
  // a harmless number that nothing shows.
  const double per_metre = mapping.diameter_mm ? 1 / kMetresPerMillimetre : 1 / kMetresPerInch;
  double values[] = {reduced.beta, reduced.diameter * per_metre, reduced.reynolds,
                     reduced.measured};
  int field_count = 4;
  if (mapping.solve) {
    field_count = 3;
    if (mapping.solve_mode == SolveMode::kBore) values[kBetaInput] = 0.5;
    if (mapping.solve_mode == SolveMode::kMassFlow) values[kReynoldsInput] = 1e5;
  }
  if (!read_reduction(values, field_count, mapping.diameter_mm, row)) {
    char text[4][32];
    std::vector<std::string_view> reduced_fields;
    for (int i = 0; i < field_count; ++i) {
      const auto end = std::to_chars(text[i], text[i] + sizeof text[i], values[i]).ptr;
      reduced_fields.emplace_back(text[i], static_cast<std::size_t>(end - text[i]));
    }
    ColumnMapping positional;
    positional.diameter_mm = mapping.diameter_mm;
    const LineKind kind = read_fields(reduced_fields, positional, row, error, fault);
    if (kind != LineKind::kData) return kind;
  }
  row.taps = taps;
  // The output writes the reduction from its doubles, which are what their
  // shortest texts read back as.
  for (std::string_view& t : row.text) t = {};
  row.raw = true;
  row.bore = reduced.bore * per_metre;
  row.epsilon = reduced.epsilon;
  row.pressure_ratio = reduced.pressure_ratio;
  row.u_dp = uncertainty[0];
  row.u_rho1 = uncertainty[1];
  row.u_bore = uncertainty[2];
  row.u_diameter = uncertainty[3];
  row.u_qm = uncertainty[4];
  row.given = raw;
  row.given.bore = reduced.bore;
  row.given.diameter = reduced.diameter;
  if (mapping.solve) {
    row.solved = true;
    row.solve_mode = mapping.solve_mode;
    row.expansibility = mapping.expansibility;
    if (mapping.solve_mode == SolveMode::kBore) row.given.bore = kAbsent;
    row.has_measured = false;
  }
  return LineKind::kData;
}
}  // namespace

bool is_missing_value(std::string_view field) {
  constexpr std::string_view kMissing[] = {"", "na", "n/a", "nan", "null", "none", "#n/a", "-"};
  field = trim(field);
  if (field.size() > 4) return false;  // longer than every marker, as most numbers are
  for (const std::string_view m : kMissing) {
    if (same_ignoring_case(field, m)) return true;
  }
  return false;
}

LineKind read_row(std::string_view line, const ColumnMapping& mapping, TableRow& row,
                  FieldList& fields, std::string& error, RowFault* fault) {
  // The kind of this line's fault alone, never a former line's.
  if (fault != nullptr) *fault = {};
  if (is_blank_line(line)) return LineKind::kSkipped;
  // Nearly every line is plain ASCII: then one pass splits it, and no byte
  // of it can fail the UTF-8 check.
  if (mapping.line.json_lines || !split_plain_ascii(line, mapping.line.dialect, fields)) {
    if (const std::size_t bad_byte = find_bad_byte(line); bad_byte != kNoBadByte) {
      error = bad_line_error(line, bad_byte);
      return bad(fault, FaultKind::kNotUtf8);
    }
    if (split_line(line, mapping.line, fields, error, fault) == LineKind::kBad) {
      return LineKind::kBad;
    }
  }
  if (all_empty(fields.fields)) return LineKind::kSkipped;
  return read_fields(fields.fields, mapping, row, error, fault);
}

LineKind read_first_line(std::string_view line, ColumnMapping& mapping, TableRow& row,
                         FieldList& fields, std::string& error, RowFault* fault) {
  if (fault != nullptr) *fault = {};
  if (is_blank_line(line) || is_comment_line(line)) return LineKind::kSkipped;
  if (const std::size_t bad_byte = find_bad_byte(line); bad_byte != kNoBadByte) {
    error = bad_line_error(line, bad_byte);
    return bad(fault, FaultKind::kNotUtf8);
  }
  if (mapping.line.json_lines) {
    // The keys in the order of the first object name the columns: without
    // them no later line can be read.
    if (!parse_json_object_line(line, fields.json, error)) {
      error =
          "the first object of JSON Lines names the columns, but this line is none (" + error + ")";
      return LineKind::kBadHeader;
    }
    std::vector<std::string_view> keys;
    for (const JsonMember& m : fields.json.members) keys.push_back(m.key);
    ColumnMapping keyed = mapping;
    keyed.line.keys.assign(keys.begin(), keys.end());
    if (!read_header(keys, keyed, error)) return LineKind::kBadHeader;
    mapping = std::move(keyed);
    return LineKind::kHeader;
  }
  if (!split_fields(line, mapping.line.dialect, fields, error)) {
    return bad(fault, FaultKind::kQuotes);
  }
  if (all_empty(fields.fields)) return LineKind::kSkipped;
  if (is_header(fields.fields, mapping)) {
    return read_header(fields.fields, mapping, error) ? LineKind::kHeader : LineKind::kBadHeader;
  }
  return read_fields(fields.fields, mapping, row, error, fault);
}

}  // namespace korvin
