#pragma once
// The equations korvin-table evaluates, one descriptor each in one table: a
// new equation (or a variant of one) takes a descriptor here, its evaluation
// (evaluate_row.cpp) and its limits (limits.cpp); the output columns, the
// summary and the plot follow from the table.
//   kEquations[kIso2003].id -> "iso2003": columns cd_iso2003, residual_iso2003,
//   limits_iso2003; figures to the nearest double; "ISO 5167-2:2003" in the plot

namespace korvin {

enum EquationIndex { kApi1990, kApi1985, kAsme1984, kIso2003, kAllEquations };

// The precision the equation's routine computes in, and so of its figures.
enum class Precision { kSingle, kDouble };

struct EquationDescriptor {
  EquationIndex index;
  const char* id;  // the name of its summary row and the end of its column names
  const char* cd_column;
  const char* residual_column;
  const char* limits_column;
  Precision precision;
  // In the legend of the residual plot, whose series take their colours and
  // markers in the order of this table.
  const char* plot_label;
};

inline constexpr EquationDescriptor kEquations[kAllEquations] = {
    {kApi1990, "api1990", "cd_api1990", "residual_api1990", "limits_api1990", Precision::kSingle,
     "API 1990"},
    {kApi1985, "api1985", "cd_api1985", "residual_api1985", "limits_api1985", Precision::kSingle,
     "API 1985"},
    {kAsme1984, "asme1984", "cd_asme1984", "residual_asme1984", "limits_asme1984",
     Precision::kSingle, "ASME 1984"},
    {kIso2003, "iso2003", "cd_iso2003", "residual_iso2003", "limits_iso2003", Precision::kDouble,
     "ISO 5167-2:2003"},
};

constexpr bool indexed_in_order() {
  for (int e = 0; e < kAllEquations; ++e) {
    if (kEquations[e].index != e) return false;
  }
  return true;
}
static_assert(indexed_in_order(), "kEquations[e] describes equation e");

}  // namespace korvin
