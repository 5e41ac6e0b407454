#pragma once
// The columns a solved row adds after the computed ones: per equation the
// solved quantity (qm_<id> in kg/s, dp_<id> in Pa, or bore_<id> in the unit
// of the diameter column and beta_<id>), then reynolds_<id> and
// difference_<id> (percent from the base equation's solved quantity), and
// last pressure_loss (Pa) and uncertainty_qm_iso2003 (percent) of the ISO
// solution. Figures are in the precision of their equation; an equation
// without a solution has empty fields.
//   mass flow: qm_api1990,...,qm_iso2003,reynolds_api1990,...,difference_iso2003,
//              pressure_loss,uncertainty_qm_iso2003

#include <cstddef>
#include <string>
#include <vector>

#include "table/evaluate/solve_row.h"
#include "table/write/record_format.h"

namespace korvin {

std::size_t solved_column_count(SolveMode mode);

// Appends the names of the columns.
void add_solved_names(SolveMode mode, std::vector<std::string>& names);

// Fills solved_column_count(mode) cells from cells on; length_per_metre turns
// a bore in metres into the unit of the diameter column.
void solved_cells(SolveMode mode, double length_per_metre, const SolvedRow& row, OutputCell* cells);

}  // namespace korvin
