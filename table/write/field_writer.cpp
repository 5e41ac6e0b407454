#include "table/write/field_writer.h"

#include <charconv>
#include <cstdint>

#include "table/write/echo_number.h"

namespace korvin {

char* put_echoed(char* p, const RowWriter& w, std::string_view written) {
  if (written.size() > kMaxEchoedInBuffer) {
    p = w.flush(p);
    put_echoed_number(written, w.mark, w.json, w.out);
    return p;
  }
  // A row's texts are trimmed already (read_row.h).
  if (w.json) return put_trimmed_json_number(written, p);
  return w.echo_as_is ? put_number_as_is(written, p) : put_trimmed_number(written, w.mark, p);
}

// Status codes are small: one digit, or the general way.
char* put_code(char* p, long long code) {
  if (code >= 0 && code < 10) {
    *p = static_cast<char>('0' + code);
    return p + 1;
  }
  return std::to_chars(p, p + 24, code).ptr;
}

char* put_ten_thousandths_field(char* p, const RowWriter& w, bool present, double v) {
  // Rounded once: std::round is a call to the library here.
  const double units = std::round(v * 10000);
  if (!present || !std::isfinite(units)) return w.layout.put_empty(p);
  return w.number(p, put_ten_thousandth_units(p, units));
}

// Decided once for each format and CSV separator, from every condition of
// every equation.
bool limits_as_is(const RecordLayout& layout) {
  struct AsIs {
    bool csv[256];
    bool tsv;
    bool json;
  };
  static const AsIs as_is = [] {
    std::string all;
    for (int e = 0; e < kAllEquations; ++e) {
      char text[kMaxFailuresLength];
      all.append(text, put_failures(text, ~FailedLimits{0}, e));
    }
    AsIs a{};
    for (int c = 0; c < 256; ++c) {
      const RecordStyle csv{OutputFormat::kCsv, {static_cast<char>(c), false}};
      a.csv[c] = RecordLayout(csv, {}).writes_as_is(all);
    }
    a.tsv = RecordLayout({OutputFormat::kTsv, {}}, {}).writes_as_is(all);
    a.json = RecordLayout({OutputFormat::kJsonLines, {}}, {}).writes_as_is(all);
    return a;
  }();
  const RecordStyle& style = layout.style();
  switch (style.format) {
    case OutputFormat::kCsv:
      return as_is.csv[static_cast<unsigned char>(style.csv.separator)];
    case OutputFormat::kTsv:
      return as_is.tsv;
    case OutputFormat::kJsonLines:
      break;
  }
  return as_is.json;
}

}  // namespace korvin
