/*
 * Lays out the solved columns as a count, as names and as cells, in blocks that run over the
 * equations in one order, with two columns of the whole row at the end. The three functions agree
 * only because they go through the same blocks for the same mode: a block added or moved in one
 * must be added or moved in the others.
 */
#include "table/write/solved_columns.h"

#include <cmath>

namespace korvin {
namespace {

const char* solved_prefix(SolveMode mode) {
  switch (mode) {
    case SolveMode::kMassFlow:
      return "qm_";
    case SolveMode::kDifferentialPressure:
      return "dp_";
    case SolveMode::kBore:
      break;
  }
  return "bore_";
}

// The kinds of column per equation, in their order.
int per_equation_kinds(SolveMode mode) { return mode == SolveMode::kBore ? 4 : 3; }

// The choice of single or double sets the digits written, since the shortest text of a float is
// shorter than that of the same value as a double.
void equation_cell(int e, bool present, double v, OutputCell& cell) {
  if (kEquations[e].precision == Precision::kSingle) {
    set_single(cell, present, static_cast<float>(v));
  } else {
    set_double(cell, present, v);
  }
}

}  // namespace

// With N equations a bore gives 4N + 2 columns, another mode 3N + 2.
std::size_t solved_column_count(SolveMode mode) {
  return static_cast<std::size_t>(per_equation_kinds(mode) * kAllEquations + 2);
}

void add_solved_names(SolveMode mode, std::vector<std::string>& names) {
  for (const EquationDescriptor& d : kEquations)
    names.push_back(solved_prefix(mode) + std::string(d.id));
  if (mode == SolveMode::kBore) {
    for (const EquationDescriptor& d : kEquations) names.push_back("beta_" + std::string(d.id));
  }
  for (const EquationDescriptor& d : kEquations) names.push_back("reynolds_" + std::string(d.id));
  for (const EquationDescriptor& d : kEquations) {
    names.push_back("difference_" + std::string(d.id));
  }
  names.emplace_back("pressure_loss");
  names.emplace_back("uncertainty_qm_iso2003");
}

// c moves on by one for an absent value too, so that an equation without a solution never shifts
// the columns after it.
void solved_cells(SolveMode mode, double length_per_metre, const SolvedRow& row,
                  OutputCell* cells) {
  OutputCell* c = cells;
  for (int e = 0; e < kAllEquations; ++e) {
    const FlowSolution& s = row.by[e];
    const bool ok = s.status == SolveStatus::kOk;
    const double value = solved_value(mode, s);
    // Only a bore is a length: 0.05 m at 1000 units per metre is written as 50.
    equation_cell(e, ok, mode == SolveMode::kBore ? value * length_per_metre : value, *c++);
  }
  if (mode == SolveMode::kBore) {
    for (int e = 0; e < kAllEquations; ++e) {
      equation_cell(e, row.by[e].status == SolveStatus::kOk, row.by[e].beta, *c++);
    }
  }
  for (int e = 0; e < kAllEquations; ++e) {
    equation_cell(e, row.by[e].status == SolveStatus::kOk, row.by[e].reynolds, *c++);
  }
  for (int e = 0; e < kAllEquations; ++e) {
    // A difference has its own flag, apart from the status of the solution.
    equation_cell(e, row.has_difference[e], row.difference[e], *c++);
  }
  set_double(*c++, row.has_pressure_loss, row.pressure_loss);
  // Four decimals, as the uncertainty of C.
  set_ten_thousandths(*c++, row.has_uncertainty_qm, row.uncertainty_qm);
}

}  // namespace korvin
