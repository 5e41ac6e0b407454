/*
 * Checks rows that leave one quantity (flow, differential pressure or bore) to be solved by
 * several orifice equations side by side. The first tests build a SolveRequest by hand and call
 * solve_row, which fills one FlowSolution per equation and the percentages by which they differ
 * from a base equation. The later ones start from column names and a text line, so that the
 * missing column chooses the unknown, and follow the result through evaluate_row into the Cds,
 * limits and error of the row. Results are indexed by equation number throughout, and a status
 * must be kOk before the numbers beside it mean anything.
 */
#include "table/evaluate/solve_row.h"

#include <gtest/gtest.h>

#include <cmath>

#include "models/status.h"
#include "table/evaluate/evaluate_row.h"
#include "table/evaluate/pressure_loss.h"

namespace korvin {
namespace {

constexpr double kInch = 0.0254;

TEST(SolveRow, BetaRangesAreThoseOfTheLimits) {
  struct Case {
    int equation;
    Taps taps;
    bool any;
    double min, max;
    const char* why;
  };
  const Case cases[] = {
      {kApi1990, Taps::kFlange, true, 0.10, 0.75, "API MPMS 14.3.1 (1990)"},
      {kApi1985, Taps::kFlange, true, 0.15, 0.70, "ANSI/API-2530 (1985)"},
      {kAsme1984, Taps::kFlange, true, 0.20, 0.75, "ISO 5167-1:1991, flange tappings"},
      {kAsme1984, Taps::kCorner, true, 0.23, 0.80, "ISO 5167-1:1991, corner tappings"},
      {kIso2003, Taps::kFlange, true, 0.10, 0.75, "ISO 5167-2:2003"},
      {kIso2003, Taps::kDD2, true, 0.10, 0.75, "ISO 5167-2:2003, D and D/2 tappings"},
      {kApi1990, Taps::kCorner, false, 0, 0, "the API equations are for flange taps only"},
      {kApi1985, Taps::kDD2, false, 0, 0, "the same for the 1985 equation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    double min = 0, max = 0;
    ASSERT_EQ(beta_range(c.equation, c.taps, min, max), c.any);
    // Where no range exists only the false return is checked: the bounds then carry no promise.
    if (!c.any) continue;
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(max, c.max);
  }
}

// Both dp and qm are filled in whatever the mode, and the mode decides which one is the unknown.
// They belong together at beta 0.5: with C 0.6, a 0.0762 m bore and 25 kPa pass about 19.97 kg/s,
// close to the 20 given. All three modes therefore have a solution near that beta; changing one
// figure alone can push the bore search out of range.
SolveRequest water_request(SolveMode mode, double beta) {
  SolveRequest q;
  q.mode = mode;
  q.meter.diameter_in = 6;
  q.meter.diameter_m = 6 * kInch;
  q.meter.rho1 = 999;
  q.meter.mu = 1e-3;
  q.beta = beta;
  q.dp = 25e3;
  q.qm = 20;
  return q;
}

TEST(SolveRow, DifferencesAreFromTheBaseEquation) {
  // Two bases, so that a difference always taken from the ISO result would be caught.
  for (int base : {static_cast<int>(kIso2003), static_cast<int>(kApi1985)}) {
    for (SolveMode mode :
         {SolveMode::kMassFlow, SolveMode::kDifferentialPressure, SolveMode::kBore}) {
      SCOPED_TRACE(testing::Message() << "base " << base << ", mode " << static_cast<int>(mode));
      SolveRequest q = water_request(mode, 0.5);
      q.base = base;
      SolvedRow row;
      solve_row(q, row);
      const double base_value = solved_value(mode, row.by[base]);
      for (int e = 0; e < kAllEquations; ++e) {
        ASSERT_EQ(row.by[e].status, SolveStatus::kOk) << row.by[e].error;
        ASSERT_TRUE(row.has_difference[e]);
        const double value = solved_value(mode, row.by[e]);
        // The difference is signed and in percent of the base value, not of the equation's own:
        // 20.1 against a base of 20 gives 0.5. The base against itself gives exactly 0, checked
        // after the loop.
        EXPECT_DOUBLE_EQ(row.difference[e], (value - base_value) / base_value * 100);
        // The equations differ by tenths of a percent, not by nothing.
        if (e != base) {
          EXPECT_GT(std::fabs(row.difference[e]), 1e-4);
        }
      }
      EXPECT_EQ(row.difference[base], 0);
    }
  }
}

TEST(SolveRow, IsoFiguresAtTheIsoSolution) {
  const SolveRequest q = water_request(SolveMode::kDifferentialPressure, 0.5);
  SolvedRow row;
  solve_row(q, row);
  const FlowSolution& iso = row.by[kIso2003];
  ASSERT_TRUE(row.has_pressure_loss);
  // Exact equality holds because the row must call the same function with the same arguments, the
  // Cd and dp of the ISO solution rather than of another equation.
  EXPECT_EQ(row.pressure_loss, pressure_loss(0.5, iso.cd, iso.dp));
  // A liquid with nothing measured: the uncertainty of C alone, 0.5 % for
  // beta 0.5 in a 6 in pipe at Re above 10000.
  ASSERT_TRUE(row.has_uncertainty_qm);
  EXPECT_DOUBLE_EQ(row.uncertainty_qm, 0.5);
}

TEST(SolveRow, EachEquationsLimitsAtItsOwnSolution) {
  // beta 0.72 lies outside the 1985 equation's range only.
  const SolveRequest q = water_request(SolveMode::kMassFlow, 0.72);
  SolvedRow row;
  solve_row(q, row);
  // The flow is about 47 kg/s, a Re near 390000, well above the strictest Re bound here, 1260 *
  // 0.72^2 * 152.4 or about 99500. Only the beta limit can therefore tell the equations apart.
  for (int e = 0; e < kAllEquations; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(inside_limits(row.failed[e], e), e != kApi1985);
  }
}

TEST(SolveRow, AnEquationWithoutSolutionHasNoDifference) {
  // A bore search for a flow that needs beta about 0.73: inside the ISO
  // range, above the 1985 equation's 0.7.
  SolveRequest q = water_request(SolveMode::kBore, 0);
  // Beta is the unknown in this mode, hence the 0 above; the flow alone is raised, from 20, to
  // push the bore up.
  q.qm = 49.5;
  SolvedRow row;
  solve_row(q, row);
  ASSERT_EQ(row.by[kIso2003].status, SolveStatus::kOk) << row.by[kIso2003].error;
  EXPECT_GT(row.by[kIso2003].beta, 0.7);
  EXPECT_EQ(row.by[kApi1985].status, SolveStatus::kNoSolution);
  EXPECT_NE(row.by[kApi1985].error.find("above 0.7"), std::string::npos) << row.by[kApi1985].error;
  // One equation's failure stays its own: its difference is withheld, while an equation that was
  // solved keeps its difference.
  EXPECT_FALSE(row.has_difference[kApi1985]);
  EXPECT_TRUE(row.has_difference[kApi1990]);
}

// Reads one line through the same header mapping as a real table. The names must leave out one
// quantity, or the row is not marked as solved and the expectation below fails.
TableRow solved_row(const std::vector<std::string_view>& names, std::string_view line) {
  ColumnMapping mapping;
  std::string error;
  EXPECT_TRUE(read_header(names, mapping, error)) << error;
  TableRow row;
  FieldList fields;
  EXPECT_EQ(read_row(line, mapping, row, fields, error), LineKind::kData) << error;
  EXPECT_TRUE(row.solved);
  return row;
}

// The row's Cds and limits are those at each equation's own solution.
TEST(EvaluateSolvedRow, CdsAndLimitsAtTheSolutions) {
  // There is no qm column, so the flow is the unknown; a bore of 3 in a pipe of 6 gives beta 0.5.
  const TableRow row = solved_row({"dp", "rho1", "mu", "bore", "diameter"}, "25000,999,1e-3,3,6");
  const RowResult r = evaluate_row(row);
  ASSERT_TRUE(r.solved);
  EXPECT_TRUE(r.error.empty()) << r.error;
  for (int e = 0; e < kAllEquations; ++e) {
    SCOPED_TRACE(e);
    const FlowSolution& s = r.solved->by[e];
    ASSERT_EQ(s.status, SolveStatus::kOk);
    EXPECT_TRUE(r.equation[e].has_cd);
    // Equal to the last bit: the row takes over the Cd of the solution and does not evaluate it
    // again at a rounded Re.
    EXPECT_EQ(r.equation[e].cd, s.cd);
    EXPECT_FALSE(r.equation[e].has_residual) << "a solved row has no measured C";
    EXPECT_TRUE(inside_limits(r.failed_limits, e));
  }
}

// Corner taps: the API equations have no solution, which is no fault of the
// row; their limits say why.
TEST(EvaluateSolvedRow, FlangeOnlyEquationsStayEmpty) {
  const TableRow row =
      solved_row({"dp", "rho1", "mu", "bore", "diameter", "taps"}, "25000,999,1e-3,3,6,corner");
  const RowResult r = evaluate_row(row);
  ASSERT_TRUE(r.solved);
  EXPECT_TRUE(r.error.empty()) << r.error;
  char text[kMaxFailuresLength];
  for (int e : {static_cast<int>(kApi1990), static_cast<int>(kApi1985)}) {
    EXPECT_FALSE(r.equation[e].has_cd);
    EXPECT_FALSE(r.solved->has_difference[e]);
    // The string is bounded by what put_failures returns, so the buffer needs no terminator.
    EXPECT_EQ(std::string(text, put_failures(text, r.failed_limits, e)), "taps!=flange");
  }
  EXPECT_TRUE(r.equation[kAsme1984].has_cd);
  EXPECT_TRUE(r.solved->has_difference[kAsme1984]);
  EXPECT_EQ(r.status_api1990, STATUS_BAD_TAP);
}

// An equation without a solution refuses the row, naming the equation.
TEST(EvaluateSolvedRow, NoSolutionIsAnError) {
  struct Case {
    std::vector<std::string_view> names;
    const char* line;
    const char* error;
    const char* why;
  };
  // The missing column sets the unknown, and the message names it after the equation: qm, then
  // bore, then dp. In the bore case the other equations fail too, yet the error carries a single
  // one, api1990.
  const Case cases[] = {
      {{"dp", "rho1", "mu", "bore", "diameter"},
       "100,999,50,3,6",
       "api1990: qm: Re below 100 at Re 0.396364, beta 0.5",
       "a flow too slow for the historic equations"},
      {{"qm", "dp", "rho1", "mu", "diameter"},
       "60,25000,999,1e-3,6",
       "api1990: bore: the flow needs beta above 0.75",
       "a flow no bore in range passes"},
      {{"qm", "p1", "kappa", "rho1", "mu", "bore", "diameter"},
       "10,1e5,1.4,1.2,1.8e-5,3,6",
       "api1990: dp: dp 5.17185e+06 Pa reaches p1",
       "more dp than the upstream pressure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // solved_row expects the line to read without error, so the refusal has to come from the
    // evaluation.
    const RowResult r = evaluate_row(solved_row(c.names, c.line));
    EXPECT_EQ(r.error, c.error);
  }
}

}  // namespace
}  // namespace korvin
