#pragma once
// A row that leaves out its mass flow, its differential pressure or its bore,
// solved by every equation: each equation's solution (solve_flow.h) with its
// C, Re and limits there, the difference of the solved quantity from that of
// a base equation (ISO 2003 unless chosen), and for the ISO solution the
// permanent pressure loss and the uncertainty of the flow.
//   water, D 4 in, beta 0.5, dp 25 kPa, mass flow solved:
//     qm API 1990 7.3017 kg/s ... ISO 2003 7.3060 kg/s, difference_api1990 -0.06 %

#include "table/evaluate/equations.h"
#include "table/evaluate/limits.h"
#include "table/evaluate/solve_flow.h"
#include "table/read/raw_row.h"
#include "table/read/read_row.h"

namespace korvin {

struct SolveRequest {
  SolveMode mode = SolveMode::kMassFlow;
  Meter meter;
  // The two given of beta, dp and qm.
  double beta = 0;
  double dp = 0;
  double qm = 0;
  // The relative uncertainties of the measured quantities, percent.
  double u_dp = 0;
  double u_rho1 = 0;
  double u_bore = 0;
  double u_diameter = 0;
  int base = kIso2003;  // the equation the differences are taken from
};

struct SolvedRow {
  FlowSolution by[kAllEquations];
  // The API equations know flange taps only: for others they have no
  // solution, and that is no fault of the row.
  bool flange_only[kAllEquations] = {};
  // Each equation's failed limits at its own solution (only its own bits
  // set; for the taps an equation is not for, the limits that say so).
  FailedLimits failed[kAllEquations] = {};
  double difference[kAllEquations] = {};  // percent
  bool has_difference[kAllEquations] = {};
  double pressure_loss = 0;  // Pa
  bool has_pressure_loss = false;
  double uncertainty_qm = 0;  // percent
  bool has_uncertainty_qm = false;
};

// The solved quantity of a solution in the request's mode: qm, dp or the
// bore.
double solved_value(SolveMode mode, const FlowSolution& s);

void solve_row(const SolveRequest& request, SolvedRow& row);

// The request of a row read as solved (TableRow::solved).
SolveRequest solve_request(const TableRow& row, int base);

}  // namespace korvin
