// Writing korvin-table's rows: the output columns as one table, each filling
// its cell of the record.

#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "table/limits.h"
#include "table/table.h"

namespace {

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

// The conditions of the equation's limits that the row fails, as text in a
// buffer of this thread's that lives until the next row is filled.
template <int e>
void limits_cell(const TableRow&, const RowResult& r, Cell& cell) {
  thread_local char text[kAllEquations][kMaxFailuresLength];
  const char* const end = put_failures(text[e], r.failed_limits, e);
  if (end == text[e]) {
    set_single(cell, false, 0);
  } else {
    set_text(cell, std::string_view(text[e], static_cast<std::size_t>(end - text[e])));
  }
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
    {"diameter",
     [](const TableRow& row, const RowResult&, Cell& cell) {
       // Written back in the unit it was read in.
       input_cell(row, kDiameterField, true, row.diameter_in_mm ? row.diameter_field : row.diameter,
                  cell);
     }},
    {"reynolds", [](const TableRow& row, const RowResult&,
                    Cell& cell) { input_cell(row, kReynoldsField, true, row.reynolds, cell); }},
    {"measured",
     [](const TableRow& row, const RowResult&, Cell& cell) {
       input_cell(row, kMeasuredField, row.has_measured, row.measured, cell);
     }},
    {"cd_api1990", cd_cell<kApi1990>},
    {"cd_api1985", cd_cell<kApi1985>},
    {"cd_asme1984", cd_cell<kAsme1984>},
    {"cd_iso2003", [](const TableRow&, const RowResult& r,
                      Cell& cell) { set_double(cell, r.has_cd_iso2003, r.cd_iso2003); }},
    {"residual_api1990", residual_cell<kApi1990>},
    {"residual_api1985", residual_cell<kApi1985>},
    {"residual_asme1984", residual_cell<kAsme1984>},
    {"residual_iso2003",
     [](const TableRow&, const RowResult& r, Cell& cell) {
       set_double(cell, r.has_residual_iso2003, r.residual_iso2003);
     }},
    {"status_api1990",
     [](const TableRow&, const RowResult& r, Cell& cell) { set_code(cell, r.status_api1990); }},
    {"status_api1985_asme1984", [](const TableRow&, const RowResult& r,
                                   Cell& cell) { set_code(cell, r.status_api1985_asme1984); }},
    {"limits_api1990", limits_cell<kApi1990>},
    {"limits_api1985", limits_cell<kApi1985>},
    {"limits_asme1984", limits_cell<kAsme1984>},
    {"limits_iso2003", limits_cell<kIso2003>},
    {"uncertainty_iso2003",
     [](const TableRow&, const RowResult& r, Cell& cell) {
       // Four decimals are all an uncertainty needs, and 0.7 - 0.15 then
       // reads 0.55, not 0.5499999999999999.
       set_double(cell, r.has_uncertainty_iso2003,
                  std::round(r.uncertainty_iso2003 * 10000) / 10000);
     }},
};

constexpr std::size_t kRowColumnCount = std::size(kRowColumns);

}  // namespace

std::vector<std::string> output_names(const TableLayout& layout) {
  std::vector<std::string> names;
  for (const OutputColumn& c : kRowColumns) names.emplace_back(c.name);
  if (layout.diameter_mm) names[kDiameterField] = kDiameterMmColumn;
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
