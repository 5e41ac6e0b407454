#pragma once
// The columns of an output row: the input fields, then per equation (in the
// order of kEquations) its Cd, its residual, the routines' status codes, its
// failed limits, the ISO uncertainty, and last the carried columns of the
// input.
//   beta,diameter,reynolds,measured,cd_api1990,...,cd_iso2003,residual_api1990,...,
//   status_api1990,status_api1985_asme1984,limits_api1990,...,uncertainty_iso2003[,carried]

#include <string>
#include <vector>

#include "table/evaluate/evaluate_row.h"
#include "table/read/column_mapping.h"
#include "table/read/fields.h"
#include "table/read/read_row.h"
#include "table/write/record_format.h"

namespace korvin {

// The names of the output columns; with the diameter in millimetres the
// second is diameter_mm.
std::vector<std::string> output_names(const ColumnMapping& mapping);

// The cells of an output row in the columns of output_names(mapping). Reals
// are the shortest text that reads back to the same number in the precision
// of their equation (of a single for the input fields); a missing measured
// Cd, a rejected Cd and a residual that could not be formed are empty, as
// are the limits of an equation the row lies inside. Carried cells are views
// into fields, limits cells into a buffer of this thread's that the next row
// overwrites.
void output_cells(const ColumnMapping& mapping, const TableRow& row, const RowResult& result,
                  const FieldList& fields, std::vector<OutputCell>& cells);

// The record of output_cells(mapping, ...) as write_record(layout, ...)
// writes it, the same bytes, but each computed field written straight into
// the record, without a cell between; cells is room for the rows that still
// go through cells (those of a solving mapping). layout: of
// output_names(mapping).
void write_output_record(const RecordLayout& layout, const ColumnMapping& mapping,
                         const TableRow& row, const RowResult& result, const FieldList& fields,
                         std::vector<OutputCell>& cells, std::string& out);

}  // namespace korvin
