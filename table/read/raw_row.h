#pragma once
// The reduction of a raw calibration row (mass flow, differential pressure,
// line pressure, density, viscosity, bore and pipe) to the beta, pipe
// Reynolds number, expansibility and measured discharge coefficient that the
// equations are compared on. Pure: SI values in (kg/s, Pa, kg/m3, Pa s, m,
// degC, 1/K), SI values out.
//   water, qm 5.4413 kg/s, dp 1e4 Pa, rho1 1000, d 0.05 m, D 0.1 m
//     -> beta 0.5, epsilon 1, measured 0.6000...

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "models/taps.h"

namespace korvin {

// A quantity the row does not give.
inline constexpr double kAbsent = std::numeric_limits<double>::quiet_NaN();
inline bool is_given(double value) { return !std::isnan(value); }

// Which expansibility factor a gas row takes.
enum class Expansibility {
  kIso2003,  // ISO 5167-2:2003
  k1991,     // ISO 5167:1980/1991, ASME MFC-3M-1984, API 1990
};

// The one of qm, dp and bore that a header leaves out: each row is then
// solved for it by every equation instead of reduced.
enum class SolveMode { kMassFlow, kDifferentialPressure, kBore };

struct RawRow {
  double qm = kAbsent;        // mass flow, kg/s
  double dp = kAbsent;        // differential pressure, Pa
  double p1 = kAbsent;        // absolute pressure at the upstream tap, Pa
  double p2 = kAbsent;        // or at the downstream tap: p1 = p2 + dp
  double rho1 = kAbsent;      // density at the upstream tap, kg/m3
  double mu = kAbsent;        // dynamic viscosity, Pa s
  double kappa = kAbsent;     // isentropic exponent; absent for a liquid (epsilon 1)
  double bore = kAbsent;      // orifice bore d, m
  double diameter = kAbsent;  // pipe inside diameter D, m
  // With a flowing temperature, bore and diameter are measured at the
  // reference temperature and corrected with the expansion coefficients;
  // without one they are taken as they are.
  double temperature = kAbsent;       // degC
  double reference_temperature = 20;  // degC
  double bore_alpha = kAbsent;        // 1/K
  double pipe_alpha = kAbsent;        // 1/K
};

struct ReducedRow {
  double beta = 0;      // d / D at flowing temperature
  double bore = 0;      // d at flowing temperature, m
  double diameter = 0;  // D at flowing temperature, m
  double reynolds = 0;  // 4 qm / (pi mu D)
  double epsilon = 1;
  double measured = 0;              // the discharge coefficient the flow gives
  double p1 = kAbsent;              // Pa; absent for a liquid row without p1 or p2
  double pressure_ratio = kAbsent;  // p2 / p1 of a gas row
};

// False, with error naming the quantity that is wrong ("dp must be above 0",
// "bore must be below diameter"...), when the row cannot be reduced.
bool reduce_raw_row(const RawRow& row, Expansibility expansibility, ReducedRow& reduced,
                    std::string& error);

// The linear expansion coefficient (1/K) of a plate or pipe material: 304 or
// 316 stainless steel, carbon steel, Monel; names as "304", "SS316",
// "carbon steel", "monel" in any case. False for another name.
bool material_expansion(std::string_view material, double& alpha);

// The accepted material names, for messages and help: "304, 316, carbon steel, monel".
std::string_view material_names();

}  // namespace korvin
