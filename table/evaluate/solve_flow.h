#pragma once
// The flow equation of an orifice meter solved, by one discharge-coefficient
// equation, for the quantity a row leaves out: the mass flow from the
// differential pressure, the differential pressure from the mass flow, or the
// bore from both. SI units throughout (kg/s, Pa, m, kg/m3, Pa s).
//
// C depends on the pipe Reynolds number and that on the flow, so the flow is
// the fixed point Re = C(Re) A1, A1 = eps d^2 sqrt(2 dp rho1) / (mu D
// sqrt(1 - beta^4)), found by secant steps from C at Re -> infinity. The
// historic equations are computed in single precision: their iteration ends
// on a single Re that maps onto itself, or on one of two adjacent singles
// that map onto each other (the swing that rounding makes), never on a
// tolerance. For the differential pressure Re is known from the flow, so C is
// too and only eps depends on dp; the bore is a root in beta (Brent) inside
// the range the caller gives. A solution the equation cannot give (the
// iteration leaves the equation's domain, or does not settle within its cap)
// has status kNoSolution and a message, never a number.
//   water (999 kg/m3, 1 mPa s), D 0.1 m, flange taps, by ISO 2003:
//     solve_mass_flow(FlowEquation::kIso2003, meter, 0.5, 25e3).qm -> 8.68498... kg/s

#include <string>

#include "models/taps.h"

namespace korvin {

enum class FlowEquation { kApi1990, kApi1985, kAsme1984, kIso2003 };

// How the expansibility factor is formed; a liquid has eps = 1.
struct Expansion {
  enum class Form { kLiquid, kIso2003, k1991 };
  Form form = Form::kLiquid;
  double kappa = 0;
  double pressure = 0;      // absolute static pressure at the upstream tap,
  bool downstream = false;  // or at the downstream one: then p1 = pressure + dp
};

// The meter and the fluid at flowing conditions.
struct Meter {
  double diameter_m = 0;
  // The same diameter in inches as the equations take it; the caller forms
  // it, so that it is the value its rows give the equations.
  double diameter_in = 0;
  Taps taps = Taps::kFlange;
  double rho1 = 0;
  double mu = 0;
  Expansion expansion;
};

enum class SolveStatus { kOk, kNoSolution };

struct FlowSolution {
  SolveStatus status = SolveStatus::kOk;
  std::string error;  // what stopped the solution, when there is none
  // The given quantities and the solved one.
  double qm = 0;
  double dp = 0;
  double beta = 0;
  double bore_m = 0;
  // At the solution.
  double cd = 0;
  double reynolds = 0;
  double epsilon = 1;
  int evaluations = 0;  // of C
  bool swing = false;   // ended on one of two adjacent singles
};

// qm for the given beta and dp.
FlowSolution solve_mass_flow(FlowEquation equation, const Meter& meter, double beta, double dp);

// dp for the given beta and qm.
FlowSolution solve_differential_pressure(FlowEquation equation, const Meter& meter, double beta,
                                         double qm);

// beta (and the bore) for the given qm and dp, searched in beta_min to
// beta_max: no root there is no solution.
FlowSolution solve_bore(FlowEquation equation, const Meter& meter, double qm, double dp,
                        double beta_min, double beta_max);

// The 1985 equation's C is C0 (1 + beta E / Re), so with Re = C A1 the flow
// is the positive root of Re^2 - A1 C0 Re - A1 C0 beta E = 0. C0 and beta E
// are read off the equation itself (C at Re -> infinity and at Re 100), so
// this checks the iteration without a second copy of the equation.
FlowSolution solve_mass_flow_api1985_closed_form(const Meter& meter, double beta, double dp);

// C of the equation at (beta, Re) for the meter; false, with why, where the
// equation gives none.
bool equation_cd(FlowEquation equation, const Meter& meter, double beta, double reynolds,
                 double& cd, std::string& why);

// eps at (beta, dp), and the upstream pressure it is formed with.
double expansibility_at(const Expansion& e, double beta, double dp);
double upstream_pressure(const Expansion& e, double dp);

}  // namespace korvin
