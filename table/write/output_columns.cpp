#include "table/write/output_columns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "table/write/echo_number.h"
#include "table/write/field_writer.h"
#include "table/write/shortest_float.h"
#include "table/write/solved_columns.h"

namespace korvin {
namespace {

// An input number is written back as it was written (a raw row's fields are
// its reduction, written as the shortest texts of their doubles, so that read
// back as a reduced row they give the same results); a row made without its
// text (by a test or a benchmark) as the shortest text of its single or, for
// a raw row, of its double.
void input_cell(const TableRow& row, InputField f, bool present, float v, double raw_value,
                OutputCell& cell) {
  if (!row.text[f].empty()) {
    set_number_text(cell, present, row.text[f]);
    return;
  }
  if (row.raw) {
    set_double(cell, present, raw_value);
    return;
  }
  set_single(cell, present, v);
  cell.digits = row.decimal[f].digits;
  cell.exponent = row.decimal[f].exponent;
}

template <int e>
void equation_cell(bool present, double v, OutputCell& cell) {
  if constexpr (kEquations[e].precision == Precision::kSingle) {
    set_single(cell, present, static_cast<float>(v));
  } else {
    set_double(cell, present, v);
  }
}

// Each column fills its cell in place (a cell returned by value costs more
// than the rest of the writing); a column of an equation is made for it.
using Fill = void (*)(const TableRow& row, const RowResult& r, OutputCell& cell);

// Of a solved row, the fields that its given quantities do not decide are
// empty: they differ from equation to equation.
bool solving(const TableRow& row, SolveMode mode) { return row.solved && row.solve_mode == mode; }

// The same columns written straight into the record (field_writer.h): an
// input number as input_cell makes its cell.
char* put_input(char* p, const RowWriter& w, const TableRow& row, InputField f, bool present,
                float v, double raw_value) {
  const std::string_view text = row.text[f];
  if (!text.empty()) return present ? put_echoed(p, w, text) : w.layout.put_empty(p);
  if (row.raw) return put_double(p, w, present, raw_value);
  const FieldDecimal& d = row.decimal[f];
  if (!present || !std::isfinite(v) || d.digits == 0) return put_single(p, w, present, v);
  return w.number(p, put_shortest_decimal(p, std::signbit(v), d.digits, d.exponent));
}

template <int e>
char* put_equation(char* p, const RowWriter& w, bool present, double v) {
  if constexpr (kEquations[e].precision == Precision::kSingle) {
    return put_single(p, w, present, static_cast<float>(v));
  } else {
    return put_double(p, w, present, v);
  }
}

char* put_beta(char* p, const TableRow& row, const RowResult&, const RowWriter& w) {
  return put_input(p, w, row, kBetaInput, !solving(row, SolveMode::kBore), row.beta,
                   row.beta_double);
}

char* put_diameter(char* p, const TableRow& row, const RowResult&, const RowWriter& w) {
  return put_input(p, w, row, kDiameterInput, true,
                   row.diameter_in_mm ? row.diameter_field : row.diameter,
                   row.diameter_in_mm ? row.diameter_mm : row.diameter_double);
}

char* put_reynolds(char* p, const TableRow& row, const RowResult&, const RowWriter& w) {
  return put_input(p, w, row, kReynoldsInput, !solving(row, SolveMode::kMassFlow), row.reynolds,
                   row.reynolds_double);
}

char* put_measured(char* p, const TableRow& row, const RowResult&, const RowWriter& w) {
  return put_input(p, w, row, kMeasuredInput, row.has_measured, row.measured, row.measured_double);
}

char* put_bore(char* p, const TableRow& row, const RowResult&, const RowWriter& w) {
  return put_double(p, w, !solving(row, SolveMode::kBore), row.bore);
}

char* put_epsilon(char* p, const TableRow& row, const RowResult&, const RowWriter& w) {
  return put_double(p, w, !row.solved || row.solve_mode == SolveMode::kMassFlow, row.epsilon);
}

char* put_status_api1990(char* p, const TableRow&, const RowResult& r, const RowWriter&) {
  return put_code(p, r.status_api1990);
}

char* put_status_api1985_asme1984(char* p, const TableRow&, const RowResult& r, const RowWriter&) {
  return put_code(p, r.status_api1985_asme1984);
}

char* put_uncertainty(char* p, const TableRow&, const RowResult& r, const RowWriter& w) {
  return put_ten_thousandths_field(p, w, r.has_uncertainty_iso2003, r.uncertainty_iso2003);
}

char* put_uncertainty_measured(char* p, const TableRow&, const RowResult& r, const RowWriter& w) {
  return put_ten_thousandths_field(p, w, r.has_uncertainty_measured, r.uncertainty_measured);
}

void beta_cell(const TableRow& row, const RowResult&, OutputCell& cell) {
  input_cell(row, kBetaInput, !solving(row, SolveMode::kBore), row.beta, row.beta_double, cell);
}

void diameter_cell(const TableRow& row, const RowResult&, OutputCell& cell) {
  // Written back in the unit it was read in.
  input_cell(row, kDiameterInput, true, row.diameter_in_mm ? row.diameter_field : row.diameter,
             row.diameter_in_mm ? row.diameter_mm : row.diameter_double, cell);
}

void reynolds_cell(const TableRow& row, const RowResult&, OutputCell& cell) {
  input_cell(row, kReynoldsInput, !solving(row, SolveMode::kMassFlow), row.reynolds,
             row.reynolds_double, cell);
}

void measured_cell(const TableRow& row, const RowResult&, OutputCell& cell) {
  input_cell(row, kMeasuredInput, row.has_measured, row.measured, row.measured_double, cell);
}

void bore_cell(const TableRow& row, const RowResult&, OutputCell& cell) {
  set_double(cell, !solving(row, SolveMode::kBore), row.bore);
}

void epsilon_cell(const TableRow& row, const RowResult&, OutputCell& cell) {
  set_double(cell, !row.solved || row.solve_mode == SolveMode::kMassFlow, row.epsilon);
}

template <int e>
struct CdCell {
  static void fill(const TableRow&, const RowResult& r, OutputCell& cell) {
    equation_cell<e>(r.equation[e].has_cd, r.equation[e].cd, cell);
  }
  static char* put(char* p, const TableRow&, const RowResult& r, const RowWriter& w) {
    return put_equation<e>(p, w, r.equation[e].has_cd, r.equation[e].cd);
  }
};

template <int e>
struct ResidualCell {
  static void fill(const TableRow&, const RowResult& r, OutputCell& cell) {
    equation_cell<e>(r.equation[e].has_residual, r.equation[e].residual, cell);
  }
  static char* put(char* p, const TableRow&, const RowResult& r, const RowWriter& w) {
    return put_equation<e>(p, w, r.equation[e].has_residual, r.equation[e].residual);
  }
};

void status_api1990_cell(const TableRow&, const RowResult& r, OutputCell& cell) {
  set_code(cell, r.status_api1990);
}

void status_api1985_asme1984_cell(const TableRow&, const RowResult& r, OutputCell& cell) {
  set_code(cell, r.status_api1985_asme1984);
}

// The conditions of the equation's limits that the row fails, as text in a
// buffer of this thread's that lives until the next row is filled.
template <int e>
struct LimitsCell {
  static void fill(const TableRow&, const RowResult& r, OutputCell& cell) {
    thread_local char text[kMaxFailuresLength];
    const char* const end = put_failures(text, r.failed_limits, e);
    if (end == text) {
      set_single(cell, false, 0);
    } else {
      set_text(cell, std::string_view(text, static_cast<std::size_t>(end - text)));
    }
  }
  // Written in place; in quotes in JSON, and where the style would quote
  // or escape them (a separator among their characters), the general way.
  static char* put(char* p, const TableRow&, const RowResult& r, const RowWriter& w) {
    char* const text = p + (w.json ? 1 : 0);
    char* const end = put_failures(text, r.failed_limits, e);
    if (end == text) return w.layout.put_empty(p);
    if (!w.limits_as_is) {
      // The text stays where it is: appending the buffer before p leaves it.
      w.flush(p);
      w.layout.append_text(std::string_view(text, static_cast<std::size_t>(end - text)), w.out);
      return w.buf;
    }
    if (!w.json) return end;
    *p = '"';
    *end = '"';
    return end + 1;
  }
};

void uncertainty_cell(const TableRow&, const RowResult& r, OutputCell& cell) {
  // Four decimals are all an uncertainty needs, and 0.7 - 0.15 then reads
  // 0.55, not 0.5499999999999999.
  set_ten_thousandths(cell, r.has_uncertainty_iso2003, r.uncertainty_iso2003);
}

void uncertainty_measured_cell(const TableRow&, const RowResult& r, OutputCell& cell) {
  set_ten_thousandths(cell, r.has_uncertainty_measured, r.uncertainty_measured);
}

// The same column written straight into its record (field_writer.h):
// writes its value at p and returns the end, or writes what it holds to
// the record's string and returns where the buffer starts again.
using Put = char* (*)(char* p, const TableRow& row, const RowResult& r, const RowWriter& w);

struct OutputColumn {
  const char* name;
  Fill fill;
  Put put;
};

constexpr std::size_t kComputedColumns = 4 + 3 * kAllEquations + 3;
// Raw rows add the bore and the expansibility factor of their reduction, and
// the uncertainty of their measured C.
constexpr std::size_t kRawColumns = kComputedColumns + 3;
constexpr std::size_t kBoreColumn = 4;

template <std::size_t N>
using Columns = std::array<OutputColumn, N>;

// One column of the kind per equation, named by its descriptor.
template <template <int> class Kind, std::size_t N, std::size_t... E>
constexpr void add_equation_columns(Columns<N>& c, std::size_t& n, std::index_sequence<E...>,
                                    const char* EquationDescriptor::*name) {
  ((c[n++] = {kEquations[E].*name, Kind<E>::fill, Kind<E>::put}), ...);
}

// The columns in their order, from the table of equations; an array, so that
// a row's cells are filled without a pointer chase to the list.
template <std::size_t N>
constexpr Columns<N> make_columns() {
  constexpr auto kEach = std::make_index_sequence<kAllEquations>{};
  Columns<N> c{};
  std::size_t n = 0;
  c[n++] = {"beta", beta_cell, put_beta};
  c[n++] = {"diameter", diameter_cell, put_diameter};
  c[n++] = {"reynolds", reynolds_cell, put_reynolds};
  c[n++] = {"measured", measured_cell, put_measured};
  if constexpr (N == kRawColumns) {
    c[n++] = {"bore", bore_cell, put_bore};
    c[n++] = {"epsilon", epsilon_cell, put_epsilon};
  }
  add_equation_columns<CdCell>(c, n, kEach, &EquationDescriptor::cd_column);
  add_equation_columns<ResidualCell>(c, n, kEach, &EquationDescriptor::residual_column);
  c[n++] = {"status_api1990", status_api1990_cell, put_status_api1990};
  c[n++] = {"status_api1985_asme1984", status_api1985_asme1984_cell, put_status_api1985_asme1984};
  add_equation_columns<LimitsCell>(c, n, kEach, &EquationDescriptor::limits_column);
  c[n++] = {"uncertainty_iso2003", uncertainty_cell, put_uncertainty};
  if constexpr (N == kRawColumns)
    c[n++] = {"uncertainty_measured", uncertainty_measured_cell, put_uncertainty_measured};
  return c;
}

constexpr Columns<kComputedColumns> kColumns = make_columns<kComputedColumns>();
constexpr Columns<kRawColumns> kRawRowColumns = make_columns<kRawColumns>();

// Each column's fill called by name, not through the table at run time, so
// that the compiler can put it in place.
template <const auto& columns, std::size_t... I>
void fill_each(const TableRow& row, const RowResult& result, OutputCell* cells,
               std::index_sequence<I...>) {
  ((columns[I].fill(row, result, cells[I])), ...);
}

// A solved row's columns stand between the computed and the carried ones.
template <const auto& columns>
void fill_cells(const ColumnMapping& mapping, const TableRow& row, const RowResult& result,
                const FieldList& fields, std::vector<OutputCell>& cells) {
  constexpr std::size_t N = columns.size();
  const std::size_t solved = mapping.solve ? solved_column_count(mapping.solve_mode) : 0;
  const std::size_t computed = N + solved;
  cells.resize(computed + mapping.carried.size());
  fill_each<columns>(row, result, cells.data(), std::make_index_sequence<N>{});
  if (solved != 0) {
    if (result.solved) {
      const double length_per_metre = mapping.diameter_mm ? 1000 : 1 / 0.0254;
      solved_cells(mapping.solve_mode, length_per_metre, *result.solved, &cells[N]);
    } else {
      for (std::size_t i = N; i < computed; ++i) set_single(cells[i], false, 0);
    }
  }
  for (std::size_t i = 0; i < mapping.carried.size(); ++i) {
    const std::size_t column = mapping.carried[i];
    set_text(cells[computed + i],
             column < fields.fields.size() ? fields.fields[column] : std::string_view());
  }
}

// Every computed column's start fits one piece of a layout, even as a JSON
// key: ,"name":
constexpr bool starts_fit_pieces() {
  for (const OutputColumn& c : kRawRowColumns) {
    if (std::string_view(c.name).size() + 4 > RecordLayout::kPieceRoom) return false;
  }
  return std::string_view("diameter_mm").size() + 4 <= RecordLayout::kPieceRoom;
}
static_assert(starts_fit_pieces());

inline constexpr std::size_t kPieceOfLine = 16;

// Each column's put called by name, as fill_each does: columns first to
// first + sizeof...(I).
template <const auto& columns, std::size_t first, std::size_t... I>
char* put_each(char* p, const TableRow& row, const RowResult& result, const RowWriter& w,
               std::index_sequence<I...>) {
  ((p = columns[first + I].put(w.start(p, first + I), row, result, w)), ...);
  return p;
}

// The four input columns come first, in the order of their fields.
static_assert(kBetaInput == 0 && kDiameterInput == 1 && kReynoldsInput == 2 &&
              kMeasuredInput == 3 && kInputFieldCount == 4);

// The input numbers of most rows stand in their line as a CSV or TSV record
// writes them, where they are copied as they are (echo_as_is): each one
// separator after the one before, the separator the record's own. Then that
// part of the line is the record's start, copied in one piece rather than as
// four fields, and this returns its end; otherwise nullptr. A row without
// a measured Cd has its other three copied so, and that field empty.
char* put_inputs_from_line(char* p, const TableRow& row, char separator) {
  const std::string_view* const text = row.text;
  const int count = row.has_measured ? kInputFieldCount : kInputFieldCount - 1;
  // A solved row leaves some inputs empty (never one of a mapping written so).
  if (text[0].empty() || row.solved) return nullptr;
  for (int f = 1; f < count; ++f) {
    const char* const gap = text[f - 1].data() + text[f - 1].size();
    // The gap is read only where it lies between two fields of the line.
    if (text[f].empty() || text[f].data() != gap + 1 || *gap != separator) return nullptr;
  }
  const char* const from = text[0].data();
  const std::string_view& last_text = text[count - 1];
  const std::size_t n = static_cast<std::size_t>(last_text.data() + last_text.size() - from);
  if (n < kPieceOfLine || n > 4 * kPieceOfLine) return nullptr;
  // Pieces of 16 bytes that overlap the last: none read or written past n.
  const std::size_t last = n - kPieceOfLine;
  for (const std::size_t at :
       {std::size_t{0}, std::min(kPieceOfLine, last), std::min(2 * kPieceOfLine, last), last}) {
    char piece[kPieceOfLine];
    std::memcpy(piece, from + at, kPieceOfLine);
    std::memcpy(p + at, piece, kPieceOfLine);
  }
  p += n;
  if (!row.has_measured) *p++ = separator;  // the start of the empty field
  return p;
}

// JSON Lines: where every input number of a row is a JSON number as it was
// written (short_json_number), each is copied after its key without a call;
// returns the end, or nullptr for the field by field way. A row without a
// measured Cd has that field null.
char* put_json_inputs(char* p, const RecordLayout& layout, const TableRow& row) {
  if (row.solved) return nullptr;
  const int count = row.has_measured ? kInputFieldCount : kInputFieldCount - 1;
  for (int f = 0; f < count; ++f) {
    const std::string_view text = row.text[f];
    if (!short_json_number(text)) return nullptr;
    p = put_number_as_is(text, layout.put_start(p, static_cast<std::size_t>(f)));
  }
  if (!row.has_measured) p = layout.put_empty(layout.put_start(p, kMeasuredInput));
  return p;
}

template <const auto& columns>
void put_record(const RecordLayout& layout, const ColumnMapping& mapping, const TableRow& row,
                const RowResult& result, const FieldList& fields, std::string& out) {
  constexpr std::size_t N = columns.size();
  // '{', the computed fields, a carried field's start, "}\n".
  char buf[1 + N * (RecordLayout::kPieceRoom + kValueRoom) + RecordLayout::kPieceRoom + 2];
  const bool json = layout.json();
  const bool decimal_comma = layout.decimal_comma();
  const RowWriter w{layout, out, buf, json, decimal_comma, decimal_comma ? ',' : '.',
                    limits_as_is(layout), layout.separator(),
                    // Without a decimal comma the reader takes no number
                    // with a comma in it.
                    !mapping.line.decimal_comma && !decimal_comma};
  char* p = buf;
  if (json) *p++ = '{';
  char* const after_inputs = json           ? put_json_inputs(p, layout, row)
                             : w.echo_as_is ? put_inputs_from_line(p, row, w.separator)
                                            : nullptr;
  p = after_inputs != nullptr
          ? after_inputs
          : put_each<columns, 0>(p, row, result, w, std::make_index_sequence<kInputFieldCount>{});
  p = put_each<columns, kInputFieldCount>(p, row, result, w,
                                          std::make_index_sequence<N - kInputFieldCount>{});
  for (std::size_t i = 0; i < mapping.carried.size(); ++i) {
    const std::size_t column = mapping.carried[i];
    if (layout.has_piece(N + i)) {
      p = w.start(p, N + i);
      p = w.flush(p);
    } else {
      p = w.flush(p);
      out += layout.start(N + i);
    }
    layout.append_text(column < fields.fields.size() ? fields.fields[column] : std::string_view(),
                       out);
  }
  if (json) *p++ = '}';
  *p++ = '\n';
  w.flush(p);
}

}  // namespace

void write_output_record(const RecordLayout& layout, const ColumnMapping& mapping,
                         const TableRow& row, const RowResult& result, const FieldList& fields,
                         std::vector<OutputCell>& cells, std::string& out) {
  if (mapping.solve) {
    // The solved columns (a mode of its own) go through cells.
    output_cells(mapping, row, result, fields, cells);
    write_record(layout, cells.data(), out);
  } else if (mapping.raw) {
    put_record<kRawRowColumns>(layout, mapping, row, result, fields, out);
  } else {
    put_record<kColumns>(layout, mapping, row, result, fields, out);
  }
}

std::vector<std::string> output_names(const ColumnMapping& mapping) {
  std::vector<std::string> names;
  if (mapping.raw) {
    for (const OutputColumn& c : kRawRowColumns) names.emplace_back(c.name);
    if (mapping.diameter_mm) names[kBoreColumn] = "bore_mm";
  } else {
    for (const OutputColumn& c : kColumns) names.emplace_back(c.name);
  }
  if (mapping.diameter_mm) names[kDiameterInput] = "diameter_mm";
  if (mapping.solve) add_solved_names(mapping.solve_mode, names);
  names.insert(names.end(), mapping.carried_names.begin(), mapping.carried_names.end());
  return names;
}

void output_cells(const ColumnMapping& mapping, const TableRow& row, const RowResult& result,
                  const FieldList& fields, std::vector<OutputCell>& cells) {
  if (mapping.raw) {
    fill_cells<kRawRowColumns>(mapping, row, result, fields, cells);
  } else {
    fill_cells<kColumns>(mapping, row, result, fields, cells);
  }
}

}  // namespace korvin
