#include "models/orifice_flow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvin {
namespace {

struct PeerCase {
  double pipe, bore, p1, dp, kappa, rho1, mu, c;
  double epsilon2003, epsilon1989, qm, reynolds;
};

// From python3-fluids (orifice_expansibility, orifice_expansibility_1989,
// flow_meter_discharge, Reynolds), written by make_orifice_flow_reference.py.
constexpr PeerCase kPeerCases[] = {
#include "tests/models/orifice_flow_cases.inc"
};

void expect_relative(double actual, double expected, double tolerance) {
  EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected));
}

TEST(OrificeFlow, AgreesWithThePeerLibrary) {
  for (const PeerCase& p : kPeerCases) {
    SCOPED_TRACE(testing::Message()
                 << "D " << p.pipe << ", d " << p.bore << ", p1 " << p.p1 << ", dp " << p.dp);
    const double beta = p.bore / p.pipe;
    expect_relative(expansibility_iso2003(beta, p.dp, p.p1, p.kappa), p.epsilon2003, 1e-12);
    expect_relative(expansibility_1991(beta, p.dp, p.p1, p.kappa), p.epsilon1989, 1e-12);
    expect_relative(mass_flow(p.c, beta, p.epsilon2003, p.bore, p.dp, p.rho1), p.qm, 1e-12);
    expect_relative(
        discharge_coefficient_from_flow(p.qm, beta, p.epsilon2003, p.bore, p.dp, p.rho1), p.c,
        1e-12);
    expect_relative(pipe_reynolds(p.qm, p.mu, p.pipe), p.reynolds, 1e-12);
  }
}

// Published values: the docstring examples of python3-fluids 1.0.22 (air,
// D 73.9 mm, d 22.2 mm, p1 1 bar, p2 0.99 bar, kappa 1.4).
TEST(OrificeFlow, PublishedExamples) {
  const double beta = 0.0222 / 0.0739;
  // orifice_expansibility -> 0.9974739057343425
  expect_relative(expansibility_iso2003(beta, 1e3, 1e5, 1.4), 0.9974739057343425, 1e-12);
  // orifice_expansibility_1989 -> 0.9970510687411718
  expect_relative(expansibility_1991(beta, 1e3, 1e5, 1.4), 0.9970510687411718, 1e-12);
  // flow_meter_discharge(rho 1.1646, C 0.5988, epsilon 0.9975) -> 0.01120390943807026 kg/s
  expect_relative(mass_flow(0.5988, beta, 0.9975, 0.0222, 1e3, 1.1646), 0.01120390943807026, 1e-12);
}

TEST(OrificeFlow, ExpansibilityEdges) {
  struct Case {
    double beta, dp, p1, kappa, expected;
    const char* why;
  };
  const Case cases[] = {
      {0.5, 0, 1e5, 1.4, 1.0, "no differential pressure: no expansion"},
      {0.5, 1e3, 1e5, 1e300, 1.0, "an incompressible fluid"},
      // At dp/p1 = 1e-12 the pressure term is dp/(kappa p1) to first order.
      {0.0, 1e-7, 1e5, 1.0, 1 - 0.351e-12, "tiny dp/p1, kappa 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_NEAR(expansibility_iso2003(c.beta, c.dp, c.p1, c.kappa), c.expected, 1e-16);
  }
}

// The flow equation and its inverse undo each other over a spread of inputs.
TEST(OrificeFlow, DischargeCoefficientInvertsTheFlow) {
  for (const double beta : {0.1, 0.4, 0.75}) {
    for (const double dp : {10.0, 1e4, 2e5}) {
      SCOPED_TRACE(testing::Message() << "beta " << beta << ", dp " << dp);
      const double qm = mass_flow(0.6, beta, 0.98, 0.05, dp, 50.0);
      expect_relative(discharge_coefficient_from_flow(qm, beta, 0.98, 0.05, dp, 50.0), 0.6, 4e-16);
    }
  }
}

}  // namespace
}  // namespace korvin
