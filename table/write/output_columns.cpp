#include "table/write/output_columns.h"

#include <cmath>
#include <string_view>

namespace korvin {
namespace {

// An input number is written back as it was written; a row made without its
// text (by a test or a benchmark) as the shortest text of its single.
void input_cell(const TableRow& row, InputField f, bool present, float v, OutputCell& cell) {
  if (!row.text[f].empty()) {
    set_number_text(cell, present, row.text[f]);
    return;
  }
  set_single(cell, present, v);
  cell.digits = row.decimal[f].digits;
  cell.exponent = row.decimal[f].exponent;
}

void equation_cell(int e, bool present, double v, OutputCell& cell) {
  if (kEquations[e].precision == Precision::kSingle) {
    set_single(cell, present, static_cast<float>(v));
  } else {
    set_double(cell, present, v);
  }
}

// Each column fills its cell in place (a cell returned by value costs more
// than the rest of the writing); e is the equation of a per-equation column.
using Fill = void (*)(const TableRow& row, const RowResult& r, int e, OutputCell& cell);

void beta_cell(const TableRow& row, const RowResult&, int, OutputCell& cell) {
  input_cell(row, kBetaInput, true, row.beta, cell);
}

void diameter_cell(const TableRow& row, const RowResult&, int, OutputCell& cell) {
  // Written back in the unit it was read in.
  input_cell(row, kDiameterInput, true, row.diameter_in_mm ? row.diameter_field : row.diameter,
             cell);
}

void reynolds_cell(const TableRow& row, const RowResult&, int, OutputCell& cell) {
  input_cell(row, kReynoldsInput, true, row.reynolds, cell);
}

void measured_cell(const TableRow& row, const RowResult&, int, OutputCell& cell) {
  input_cell(row, kMeasuredInput, row.has_measured, row.measured, cell);
}

void cd_cell(const TableRow&, const RowResult& r, int e, OutputCell& cell) {
  equation_cell(e, r.equation[e].has_cd, r.equation[e].cd, cell);
}

void residual_cell(const TableRow&, const RowResult& r, int e, OutputCell& cell) {
  equation_cell(e, r.equation[e].has_residual, r.equation[e].residual, cell);
}

void status_api1990_cell(const TableRow&, const RowResult& r, int, OutputCell& cell) {
  set_code(cell, r.status_api1990);
}

void status_api1985_asme1984_cell(const TableRow&, const RowResult& r, int, OutputCell& cell) {
  set_code(cell, r.status_api1985_asme1984);
}

// The conditions of the equation's limits that the row fails, as text in a
// buffer of this thread's that lives until the next row is filled.
void limits_cell(const TableRow&, const RowResult& r, int e, OutputCell& cell) {
  thread_local char text[kAllEquations][kMaxFailuresLength];
  const char* const end = put_failures(text[e], r.failed_limits, e);
  if (end == text[e]) {
    set_single(cell, false, 0);
  } else {
    set_text(cell, std::string_view(text[e], static_cast<std::size_t>(end - text[e])));
  }
}

void uncertainty_cell(const TableRow&, const RowResult& r, int, OutputCell& cell) {
  // Four decimals are all an uncertainty needs, and 0.7 - 0.15 then reads
  // 0.55, not 0.5499999999999999.
  set_double(cell, r.has_uncertainty_iso2003, std::round(r.uncertainty_iso2003 * 10000) / 10000);
}

struct OutputColumn {
  std::string name;
  Fill fill;
  int equation;
};

std::vector<OutputColumn> make_columns() {
  std::vector<OutputColumn> c = {{"beta", beta_cell, 0},
                                 {"diameter", diameter_cell, 0},
                                 {"reynolds", reynolds_cell, 0},
                                 {"measured", measured_cell, 0}};
  for (const EquationDescriptor& d : kEquations) c.push_back({d.cd_column, cd_cell, d.index});
  for (const EquationDescriptor& d : kEquations) {
    c.push_back({d.residual_column, residual_cell, d.index});
  }
  c.push_back({"status_api1990", status_api1990_cell, 0});
  c.push_back({"status_api1985_asme1984", status_api1985_asme1984_cell, 0});
  for (const EquationDescriptor& d : kEquations) {
    c.push_back({d.limits_column, limits_cell, d.index});
  }
  c.push_back({"uncertainty_iso2003", uncertainty_cell, 0});
  return c;
}

const std::vector<OutputColumn>& computed_columns() {
  static const std::vector<OutputColumn> columns = make_columns();
  return columns;
}

}  // namespace

std::vector<std::string> output_names(const ColumnMapping& mapping) {
  std::vector<std::string> names;
  for (const OutputColumn& c : computed_columns()) names.push_back(c.name);
  if (mapping.diameter_mm) names[kDiameterInput] = "diameter_mm";
  names.insert(names.end(), mapping.carried_names.begin(), mapping.carried_names.end());
  return names;
}

void output_cells(const ColumnMapping& mapping, const TableRow& row, const RowResult& result,
                  const FieldList& fields, std::vector<OutputCell>& cells) {
  const std::vector<OutputColumn>& columns = computed_columns();
  const std::size_t computed = columns.size();
  cells.resize(computed + mapping.carried.size());
  for (std::size_t i = 0; i < computed; ++i) {
    columns[i].fill(row, result, columns[i].equation, cells[i]);
  }
  for (std::size_t i = 0; i < mapping.carried.size(); ++i) {
    const std::size_t column = mapping.carried[i];
    set_text(cells[computed + i],
             column < fields.fields.size() ? fields.fields[column] : std::string_view());
  }
}

}  // namespace korvin
