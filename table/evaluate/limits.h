#pragma once
// The published limits of each equation, as one table of data, and the check
// of a row against them. The equation routines evaluate far outside these
// limits (the interactive program applies none); they are korvin-table's
// report on a point, not a refusal. Bounds are inclusive.
//   beta 0.05, D 4 in, Re 1e5: API 1990 fails "beta<0.1", API 1985 "beta<0.15"

#include <cstddef>
#include <cstdint>

#include "models/taps.h"
#include "table/evaluate/equations.h"

namespace korvin {

// The row's values as the limits see them, in double precision: D both in
// inches and in millimetres, each exact where the input gave it in that unit.
struct LimitInputs {
  double beta = 0;
  double diameter_in = 0;
  double diameter_mm = 0;
  double reynolds = 0;
  Taps taps = Taps::kFlange;
  double pressure_ratio = 1;  // p2/p1 of a gas row; 1 for a liquid
};

// Bit i is set where the row fails limit i of the table.
using FailedLimits = std::uint64_t;

FailedLimits check_limits(const LimitInputs& row);

// Whether the row lies inside the limits of the equation (an EquationIndex).
bool inside_limits(FailedLimits failed, int equation);

// The range of beta the equation is published for with the taps; false
// where the table has none (the API equations for other than flange taps).
bool beta_range(int equation, Taps taps, double& min, double& max);

// The failed limits of the equation alone.
FailedLimits limits_of(FailedLimits failed, int equation);

// The longest text put_failures writes for one equation.
inline constexpr std::size_t kMaxFailuresLength = 160;

// Writes at p the conditions that the row fails for the equation, in the
// order of the table, joined by ';' ("beta<0.1;D<2in"); nothing when it
// fails none. Returns the end of the text.
char* put_failures(char* p, FailedLimits failed, int equation);

}  // namespace korvin
