#include "table/evaluate/solve_flow.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>

#include "models/orifice_flow.h"

namespace korvin {
namespace {

constexpr double kInch = 0.0254;

struct PeerCase {
  const char* unknown;  // which of D2, m, P1, P2 fluids solved for
  Taps taps;
  double D, D2, m, P1, P2, rho, mu, k;  // k 0: a liquid
  const char* why;
};

// From python3-fluids' differential_pressure_meter_solver, written by
// make_solve_flow_reference.py; the first two are its documented examples.
constexpr PeerCase kPeerCases[] = {
#include "tests/table/evaluate/solve_flow_cases.inc"
};

Meter peer_meter(const PeerCase& p, bool downstream) {
  Meter m;
  m.diameter_m = p.D;
  m.diameter_in = p.D / kInch;
  m.taps = p.taps;
  m.rho1 = p.rho;
  m.mu = p.mu;
  if (p.k != 0) {
    m.expansion = {Expansion::Form::kIso2003, p.k, downstream ? p.P2 : p.P1, downstream};
  }
  return m;
}

void expect_relative(double actual, double expected, double tolerance) {
  EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected));
}

TEST(SolveFlow, IsoAgreesWithThePeerLibrary) {
  int solved[4] = {};
  for (const PeerCase& p : kPeerCases) {
    SCOPED_TRACE(testing::Message() << p.why << ", solving " << p.unknown << ", D " << p.D);
    const std::string unknown = p.unknown;
    const double dp = p.P1 - p.P2;
    FlowSolution s;
    if (unknown == "m") {
      s = solve_mass_flow(FlowEquation::kIso2003, peer_meter(p, false), p.D2 / p.D, dp);
      expect_relative(s.qm, p.m, 1e-10);
      ++solved[0];
    } else if (unknown == "D2") {
      s = solve_bore(FlowEquation::kIso2003, peer_meter(p, false), p.m, dp, 0.1, 0.75);
      expect_relative(s.bore_m, p.D2, 1e-10);
      ++solved[1];
    } else {
      // fluids solves P2 from P1, or P1 from P2: the tap korvin is given.
      const bool downstream = unknown == "P1";
      s = solve_differential_pressure(FlowEquation::kIso2003, peer_meter(p, downstream), p.D2 / p.D,
                                      p.m);
      expect_relative(s.dp, dp, 1e-10);
      ++solved[downstream ? 3 : 2];
    }
    EXPECT_EQ(s.status, SolveStatus::kOk) << s.error;
  }
  for (int count : solved) EXPECT_GE(count, 10) << "every mode has cases";
}

// The equations' published beta ranges, which the bore is searched in.
struct BetaRange {
  FlowEquation equation;
  double min, max;
  const char* name;
};
constexpr BetaRange kRanges[] = {
    {FlowEquation::kApi1990, 0.10, 0.75, "API 1990"},
    {FlowEquation::kApi1985, 0.15, 0.70, "API 1985"},
    {FlowEquation::kAsme1984, 0.20, 0.75, "ASME 1984"},
    {FlowEquation::kIso2003, 0.10, 0.75, "ISO 2003"},
};

bool single_precision(FlowEquation e) { return e != FlowEquation::kIso2003; }

// A random meter and fluid inside the equation's limits (D 2 to 29 in, Re 1e4
// to 1e7), with a qm and a dp that roughly belong together (C about 0.6), so
// that each mode has a solution near the given beta.
struct RandomRow {
  Meter meter;
  double beta, dp, qm;
};

RandomRow random_row(std::mt19937_64& rng, const BetaRange& range) {
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution(lo, hi)(rng); };
  auto log_uniform = [&](double lo, double hi) {
    return std::exp(uniform(std::log(lo), std::log(hi)));
  };
  RandomRow r;
  Meter& m = r.meter;
  m.diameter_in = uniform(2.0, 29.0);
  m.diameter_m = m.diameter_in * kInch;
  if (!single_precision(range.equation) || range.equation == FlowEquation::kAsme1984) {
    const Taps taps[] = {Taps::kFlange, Taps::kCorner, Taps::kDD2};
    m.taps = taps[rng() % 3];
  }
  r.beta = uniform(range.min + 0.02, range.max - 0.02);
  const int fluid = static_cast<int>(rng() % 4);
  if (fluid == 0) {
    m.rho1 = uniform(650, 1100);
    m.mu = log_uniform(3e-4, 2e-2);
  } else {
    m.rho1 = uniform(1, 80);
    m.mu = uniform(1e-5, 2e-5);
    const auto form = fluid == 3 ? Expansion::Form::k1991 : Expansion::Form::kIso2003;
    m.expansion = {form, uniform(1.25, 1.4), log_uniform(2e5, 1e7), fluid == 2};
  }
  const double d_mm = m.diameter_m * 1000;
  const double reynolds = log_uniform(std::fmax(1e4, 1300 * r.beta * r.beta * d_mm), 1e7);
  r.qm = reynolds * std::numbers::pi * m.mu * m.diameter_m / 4;
  const double per_root_dp = mass_flow(0.6, r.beta, 1, r.beta * m.diameter_m, 1, m.rho1);
  r.dp = std::pow(r.qm / per_root_dp, 2);
  if (m.expansion.form != Expansion::Form::kLiquid) {
    // Keep p2/p1 above 0.8 whichever tap the pressure is of.
    double& pressure = m.expansion.pressure;
    if (r.dp > 0.2 * pressure) pressure = r.dp / 0.2 * uniform(1, 5);
  }
  return r;
}

// What a raw row with all three quantities reduces to: its measured C, and
// the equation's own C at the row's beta and Re.
struct Reduced {
  double measured = 0;
  double cd = 0;
};

Reduced reduce(FlowEquation equation, const Meter& meter, double qm, double dp, double bore) {
  Reduced r;
  const double beta = bore / meter.diameter_m;
  const double eps = expansibility_at(meter.expansion, beta, dp);
  r.measured = discharge_coefficient_from_flow(qm, beta, eps, bore, dp, meter.rho1);
  std::string why;
  EXPECT_TRUE(
      equation_cd(equation, meter, beta, pipe_reynolds(qm, meter.mu, meter.diameter_m), r.cd, why))
      << why;
  return r;
}

std::int64_t ulps_apart(double a, double b) {
  const auto bits = [](double v) {
    return static_cast<std::int64_t>(std::bit_cast<std::int32_t>(static_cast<float>(v)));
  };
  return std::llabs(bits(a) - bits(b));
}

// The solution of each mode, fed back as a raw row, gives the equation's own
// C as its measured C: to a unit or two in the last place of a single for
// the historic equations (the iteration's swing, a single beta's step), to
// 1e-12 for the ISO one.
void expect_same_cd(FlowEquation equation, const Reduced& r, std::int64_t ulps) {
  if (single_precision(equation)) {
    EXPECT_LE(ulps_apart(r.measured, r.cd), ulps) << r.measured << " against " << r.cd;
  } else {
    expect_relative(r.measured, r.cd, 1e-12);
  }
}

constexpr int kRoundTripRows = 3000;

TEST(SolveFlow, RoundTripsGiveTheEquationsOwnC) {
  for (const BetaRange& range : kRanges) {
    SCOPED_TRACE(range.name);
    std::mt19937_64 rng(22 + static_cast<int>(range.equation));
    int swings = 0;
    long evaluations = 0;
    for (int i = 0; i < kRoundTripRows; ++i) {
      const RandomRow row = random_row(rng, range);
      SCOPED_TRACE(testing::Message()
                   << "row " << i << ": D " << row.meter.diameter_in << " in, beta " << row.beta
                   << ", qm " << row.qm << ", dp " << row.dp << ", rho1 " << row.meter.rho1);
      const FlowSolution flow = solve_mass_flow(range.equation, row.meter, row.beta, row.dp);
      ASSERT_EQ(flow.status, SolveStatus::kOk) << flow.error;
      expect_same_cd(range.equation,
                     reduce(range.equation, row.meter, flow.qm, row.dp, flow.bore_m), 1);
      swings += flow.swing;
      evaluations += flow.evaluations;

      const FlowSolution dp =
          solve_differential_pressure(range.equation, row.meter, row.beta, row.qm);
      ASSERT_EQ(dp.status, SolveStatus::kOk) << dp.error;
      const Reduced by_dp = reduce(range.equation, row.meter, row.qm, dp.dp, dp.bore_m);
      expect_relative(by_dp.measured, by_dp.cd, 1e-12);

      const FlowSolution bore =
          solve_bore(range.equation, row.meter, row.qm, row.dp, range.min, range.max);
      ASSERT_EQ(bore.status, SolveStatus::kOk) << bore.error;
      EXPECT_GE(bore.beta, range.min);
      EXPECT_LE(bore.beta, range.max);
      expect_same_cd(range.equation, reduce(range.equation, row.meter, row.qm, row.dp, bore.bore_m),
                     2);
    }
    // The iteration costs a few evaluations of C, not dozens.
    EXPECT_LE(evaluations, 8L * kRoundTripRows);
    if (single_precision(range.equation)) {
      EXPECT_GT(swings, 0) << "random rows meet the swing of the single iteration";
    } else {
      EXPECT_EQ(swings, 0);
    }
  }
}

// The 1985 equation's flow in closed form and by the iteration: the same to
// the precision of its single C, at high and at low Re alike.
TEST(SolveFlow, Api1985ClosedFormChecksTheIteration) {
  std::mt19937_64 rng(1985);
  const BetaRange& range = kRanges[1];
  int checked = 0;
  for (int i = 0; i < 2000; ++i) {
    RandomRow row = random_row(rng, range);
    if (i % 4 == 0) {
      // Down to Re of a few hundred, where the beta E / Re term is large.
      row.meter.mu *= 100;
    }
    SCOPED_TRACE(testing::Message() << "row " << i << ": D " << row.meter.diameter_in
                                    << " in, beta " << row.beta << ", dp " << row.dp);
    const FlowSolution iterated =
        solve_mass_flow(FlowEquation::kApi1985, row.meter, row.beta, row.dp);
    const FlowSolution closed = solve_mass_flow_api1985_closed_form(row.meter, row.beta, row.dp);
    ASSERT_EQ(closed.status, SolveStatus::kOk) << closed.error;
    if (closed.reynolds < 150) continue;  // beyond the equation's Re 100 the iteration stops
    ASSERT_EQ(iterated.status, SolveStatus::kOk) << iterated.error;
    expect_relative(iterated.qm, closed.qm, 3e-7);
    expect_relative(iterated.reynolds, closed.reynolds, 3e-7);
    ++checked;
  }
  EXPECT_GT(checked, 1900);
}

// Rows where the single-precision iteration never reaches a Re that maps
// onto itself: it ends swinging between two adjacent singles (found by a
// search over random rows). The solver takes one of the two.
struct SwingCase {
  FlowEquation equation;
  double diameter_in, beta, dp, rho1, mu;
  const char* why;
};

constexpr SwingCase kSwingCases[] = {
#include "tests/table/evaluate/swing_cases.inc"
};

TEST(SolveFlow, SingleIterationSwingIsAccepted) {
  for (const SwingCase& c : kSwingCases) {
    SCOPED_TRACE(c.why);
    Meter m;
    m.diameter_in = c.diameter_in;
    m.diameter_m = c.diameter_in * kInch;
    m.rho1 = c.rho1;
    m.mu = c.mu;
    const FlowSolution s = solve_mass_flow(c.equation, m, c.beta, c.dp);
    ASSERT_EQ(s.status, SolveStatus::kOk) << s.error;
    EXPECT_TRUE(s.swing);
    // Plain steps from the solution swing for ever: no single is a fixed point.
    const double a1 = s.reynolds / s.cd;
    float r = static_cast<float>(s.reynolds);
    float seen[2] = {};
    for (int i = 0; i < 20; ++i) {
      double cd;
      std::string why;
      ASSERT_TRUE(equation_cd(c.equation, m, c.beta, r, cd, why)) << why;
      const float next = static_cast<float>(a1 * cd);
      ASSERT_NE(next, r);
      seen[i % 2] = r;
      r = next;
    }
    EXPECT_EQ(std::nextafter(seen[0], seen[1]), seen[1]) << "adjacent singles";
    expect_same_cd(c.equation, reduce(c.equation, m, s.qm, c.dp, s.bore_m), 1);
  }
}

Meter water(double diameter_in) {
  Meter m;
  m.diameter_in = diameter_in;
  m.diameter_m = diameter_in * kInch;
  m.rho1 = 999;
  m.mu = 1e-3;
  return m;
}

Meter gas_at(double diameter_in, double pressure, bool downstream) {
  Meter m = water(diameter_in);
  m.rho1 = 20;
  m.mu = 1.5e-5;
  m.expansion = {Expansion::Form::kIso2003, 1.3, pressure, downstream};
  return m;
}

TEST(SolveFlow, NoSolutionSaysWhy) {
  enum Mode { kFlow, kDp, kBore };
  struct Case {
    Mode mode;
    FlowEquation equation;
    Meter meter;
    double beta, dp, qm;
    const char* message;  // a part of the error
    const char* why;
  };
  Meter viscous = water(4);
  viscous.mu = 50;
  Meter corner = water(4);
  corner.taps = Taps::kCorner;
  Meter no_density = water(4);
  no_density.rho1 = -1;
  const Case cases[] = {
      {kFlow, FlowEquation::kApi1990, viscous, 0.5, 100, 0, "Re below 100",
       "a flow too slow for the historic equations"},
      {kFlow, FlowEquation::kApi1985, viscous, 0.5, 100, 0, "Re below 100",
       "the same for the 1985 equation"},
      {kDp, FlowEquation::kAsme1984, water(4), 0.5, 0, 1e-4, "Re below 100",
       "a flow too small to have a C by the 1984 equation"},
      {kFlow, FlowEquation::kApi1990, corner, 0.5, 1e4, 0, "flange taps only",
       "the API equations know no other taps"},
      {kBore, FlowEquation::kIso2003, water(4), 0, 1e4, 50, "above 0.75",
       "a flow that needs a bore wider than the equation allows"},
      {kBore, FlowEquation::kApi1990, water(4), 0, 1e5, 0.05, "below 0.1",
       "a flow that needs a bore narrower than the equation allows"},
      {kDp, FlowEquation::kIso2003, gas_at(4, 1e5, false), 0.5, 0, 50, "reaches p1",
       "a gas flow that would need more dp than the upstream pressure"},
      {kFlow, FlowEquation::kIso2003, gas_at(4, 1e5, false), 0.5, 2e5, 0, "reaches p1",
       "a given dp above p1"},
      {kFlow, FlowEquation::kIso2003, water(4), 0.5, -1, 0, "dp must be positive", "a negative dp"},
      {kDp, FlowEquation::kIso2003, water(4), 0.5, 0, 0, "qm must be positive", "no flow"},
      {kFlow, FlowEquation::kIso2003, water(4), 1.2, 1e4, 0, "beta 1.2 outside 0 to 1",
       "a bore wider than the pipe"},
      {kFlow, FlowEquation::kIso2003, no_density, 0.5, 1e4, 0, "rho1 must be positive",
       "a negative density"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FlowSolution s;
    switch (c.mode) {
      case kFlow:
        s = solve_mass_flow(c.equation, c.meter, c.beta, c.dp);
        break;
      case kDp:
        s = solve_differential_pressure(c.equation, c.meter, c.beta, c.qm);
        break;
      case kBore:
        s = solve_bore(c.equation, c.meter, c.qm, c.dp, 0.1, 0.75);
        break;
    }
    EXPECT_EQ(s.status, SolveStatus::kNoSolution);
    EXPECT_NE(s.error.find(c.message), std::string::npos) << s.error;
  }
}

// The example of the header, against python3-fluids:
// differential_pressure_meter_solver(D=0.1, D2=0.05, P1=2e5, P2=1.75e5, rho=999,
// mu=1e-3, epsilon_specified=1, taps='flange') -> 8.68498008210201 kg/s.
TEST(SolveFlow, HeaderExample) {
  Meter m = water(0.1 / kInch);
  const FlowSolution s = solve_mass_flow(FlowEquation::kIso2003, m, 0.5, 25e3);
  expect_relative(s.qm, 8.68498008210201, 1e-10);
}

// A gas whose upstream pressure is not measured: p1 = p2 + dp moves with the
// solved dp, and the solution holds the flow equation at its own p1.
TEST(SolveFlow, DifferentialPressureFromTheDownstreamTap) {
  const Meter m = gas_at(6, 5e5, true);
  const FlowSolution s = solve_differential_pressure(FlowEquation::kIso2003, m, 0.6, 2.0);
  ASSERT_EQ(s.status, SolveStatus::kOk) << s.error;
  const double eps = expansibility_iso2003(0.6, s.dp, 5e5 + s.dp, 1.3);
  EXPECT_DOUBLE_EQ(s.epsilon, eps);
  expect_relative(mass_flow(s.cd, 0.6, eps, s.bore_m, s.dp, m.rho1), 2.0, 1e-13);
  EXPECT_LT(eps, 1);
}

}  // namespace
}  // namespace korvin
