#include "table/read/raw_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/iso2003.h"
#include "table/read/units.h"

namespace korvin {
namespace {

struct PeerCase {
  double qm;
  const char* qm_unit;
  double dp;
  const char* dp_unit;
  double p;
  const char* p_unit;
  bool p_is_p2;
  double rho1;
  const char* rho1_unit;
  double mu;
  const char* mu_unit;
  double kappa, bore, diameter;
  const char* length_unit;
  double temperature, reference_temperature;
  const char* temperature_unit;
  double bore_alpha, pipe_alpha;
  Taps taps;
  Expansibility expansibility;
  double beta, bore_m, diameter_m, reynolds, epsilon, measured, c_iso;
  const char* why;
};

// Raw rows in SI and US units and what python3-fluids makes of them, written
// by make_raw_reference.py (see there for the peer's functions).
const PeerCase kPeerCases[] = {
#include "tests/table/read/raw_cases.inc"
};

double to_si(Quantity quantity, double value, const char* unit) {
  if (!is_given(value)) return value;
  UnitScale scale;
  std::string error;
  EXPECT_TRUE(find_unit_scale(quantity, unit, unit, scale, error)) << error;
  return scale.to_si(value);
}

void expect_relative(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-12 * std::fabs(expected)) << what;
}

TEST(RawRow, AgreesWithThePeerLibrary) {
  for (const PeerCase& p : kPeerCases) {
    SCOPED_TRACE(p.why);
    RawRow row;
    row.qm = to_si(Quantity::kMassFlow, p.qm, p.qm_unit);
    row.dp = to_si(Quantity::kPressure, p.dp, p.dp_unit);
    (p.p_is_p2 ? row.p2 : row.p1) = to_si(Quantity::kPressure, p.p, p.p_unit);
    row.rho1 = to_si(Quantity::kDensity, p.rho1, p.rho1_unit);
    row.mu = to_si(Quantity::kViscosity, p.mu, p.mu_unit);
    row.kappa = p.kappa;
    row.bore = to_si(Quantity::kLength, p.bore, p.length_unit);
    row.diameter = to_si(Quantity::kLength, p.diameter, p.length_unit);
    row.temperature = to_si(Quantity::kTemperature, p.temperature, p.temperature_unit);
    if (is_given(p.reference_temperature)) {
      row.reference_temperature =
          to_si(Quantity::kTemperature, p.reference_temperature, p.temperature_unit);
    }
    row.bore_alpha = p.bore_alpha;
    row.pipe_alpha = p.pipe_alpha;
    ReducedRow r;
    std::string error;
    ASSERT_TRUE(reduce_raw_row(row, p.expansibility, r, error)) << error;
    expect_relative(r.beta, p.beta, "beta");
    expect_relative(r.bore, p.bore_m, "bore");
    expect_relative(r.diameter, p.diameter_m, "diameter");
    expect_relative(r.reynolds, p.reynolds, "reynolds");
    expect_relative(r.epsilon, p.epsilon, "epsilon");
    expect_relative(r.measured, p.measured, "measured");
    double c = 0;
    ASSERT_TRUE(compute_iso2003(r.reynolds, r.beta, r.diameter / 0.0254, p.taps, c));
    expect_relative(c, p.c_iso, "ISO C");
  }
}

// The first example of differential_pressure_meter_solver in python3-fluids
// 1.0.22: D 73.66 mm, d 50 mm, p1 2 bar, p2 1.83 bar, rho 999.1 kg/m3, mu
// 1.1 mPa s, kappa 1.33, ISO 5167 orifice with D and D/2 taps -> 7.702338035732167
// kg/s. Reduced, that flow gives back the ISO C at its Reynolds number, to
// the peer solver's tolerance.
TEST(RawRow, PublishedFlowReducesToTheIsoC) {
  RawRow row;
  row.qm = 7.702338035732167;
  row.dp = 17000;
  row.p1 = 200000;
  row.rho1 = 999.1;
  row.mu = 0.0011;
  row.kappa = 1.33;
  row.bore = 0.05;
  row.diameter = 0.07366;
  ReducedRow r;
  std::string error;
  ASSERT_TRUE(reduce_raw_row(row, Expansibility::kIso2003, r, error)) << error;
  double c = 0;
  ASSERT_TRUE(compute_iso2003(r.reynolds, r.beta, r.diameter / 0.0254, Taps::kDD2, c));
  EXPECT_NEAR(r.measured, c, 1e-9);
  EXPECT_NEAR(r.pressure_ratio, 0.915, 1e-15);
}

// The examples of python3-fluids 1.0.22's own documentation, through the
// reduction: an air point, D 73.9 mm, d 22.2 mm, p1 1 bar, p2 0.99 bar,
// rho1 1.1646 kg/m3, kappa 1.4, whose flow flow_meter_discharge gives as
// 0.01120390943807026 kg/s for C 0.5988 and epsilon 0.9975, and where
// orifice_expansibility gives 0.9974739057343425 and
// orifice_expansibility_1989 0.9970510687411718; and the flange-tap C of
// C_Reader_Harris_Gallagher(D=0.07391, Do=0.0222, rho=1.165, mu=1.85E-5,
// m=0.12) = 0.5990326277163659 at the Reynolds number that reduction gives.
TEST(RawRow, PeerDocumentationExamples) {
  RawRow air;
  air.qm = 0.01120390943807026;
  air.dp = 1000;
  air.p2 = 9.9e4;
  air.rho1 = 1.1646;
  air.mu = 1.85e-5;
  air.kappa = 1.4;
  air.bore = 0.0222;
  air.diameter = 0.0739;
  std::string error;
  ReducedRow iso, older;
  ASSERT_TRUE(reduce_raw_row(air, Expansibility::kIso2003, iso, error)) << error;
  ASSERT_TRUE(reduce_raw_row(air, Expansibility::k1991, older, error)) << error;
  EXPECT_NEAR(iso.epsilon, 0.9974739057343425, 1e-15);
  EXPECT_NEAR(older.epsilon, 0.9970510687411718, 1e-15);
  EXPECT_NEAR(iso.measured, 0.5988 * 0.9975 / 0.9974739057343425, 1e-12 * 0.5988);

  RawRow rhg = air;
  rhg.qm = 0.12;
  rhg.rho1 = 1.165;
  rhg.diameter = 0.07391;
  ReducedRow r;
  ASSERT_TRUE(reduce_raw_row(rhg, Expansibility::kIso2003, r, error)) << error;
  double c = 0;
  ASSERT_TRUE(compute_iso2003(r.reynolds, r.beta, r.diameter / 0.0254, Taps::kFlange, c));
  EXPECT_NEAR(c, 0.5990326277163659, 1e-12 * 0.599);
}

RawRow water_row() {
  RawRow row;
  row.qm = 5.4413980927;
  row.dp = 1e4;
  row.rho1 = 1000;
  row.mu = 1e-3;
  row.bore = 0.05;
  row.diameter = 0.1;
  return row;
}

TEST(RawRow, LiquidRowsTakeNoExpansibility) {
  RawRow row = water_row();
  row.p1 = 2e5;  // a line pressure alone does not make it a gas
  ReducedRow r;
  std::string error;
  ASSERT_TRUE(reduce_raw_row(row, Expansibility::k1991, r, error)) << error;
  EXPECT_EQ(r.epsilon, 1.0);
  EXPECT_FALSE(is_given(r.pressure_ratio));
  EXPECT_NEAR(r.measured, 0.6, 1e-10);  // the qm of flow_meter_discharge with C 0.6
  EXPECT_EQ(r.beta, 0.5);
}

TEST(RawRow, ExpansibilityFormsDiffer) {
  RawRow row = water_row();
  row.kappa = 1.4;
  row.p2 = 0.9e5;  // p1 = 1e5
  ReducedRow iso, older;
  std::string error;
  ASSERT_TRUE(reduce_raw_row(row, Expansibility::kIso2003, iso, error)) << error;
  ASSERT_TRUE(reduce_raw_row(row, Expansibility::k1991, older, error)) << error;
  EXPECT_EQ(iso.p1, 1e5);
  EXPECT_EQ(iso.pressure_ratio, 0.9);
  // python3-fluids: orifice_expansibility(D=0.1, Do=0.05, P1=1e5, P2=9e4,
  // k=1.4) = 0.9731308307348583 and orifice_expansibility_1989 of the same
  // = 0.9691517857142857.
  EXPECT_NEAR(iso.epsilon, 0.9731308307348583, 1e-15);
  EXPECT_NEAR(older.epsilon, 0.9691517857142857, 1e-15);
  EXPECT_NEAR(older.measured / iso.measured, iso.epsilon / older.epsilon, 1e-15);
}

// Water at 60 degC in a 316 plate and a carbon steel pipe measured at 20 degC:
// skipping the expansion moves C by about 0.13 percent.
TEST(RawRow, ThermalCorrection) {
  const RawRow cold = water_row();
  RawRow hot = cold;
  hot.temperature = 60;
  ASSERT_TRUE(material_expansion("316", hot.bore_alpha));
  ASSERT_TRUE(material_expansion("carbon steel", hot.pipe_alpha));
  ReducedRow as_measured, corrected, at_reference;
  std::string error;
  ASSERT_TRUE(reduce_raw_row(cold, Expansibility::kIso2003, as_measured, error)) << error;
  ASSERT_TRUE(reduce_raw_row(hot, Expansibility::kIso2003, corrected, error)) << error;
  EXPECT_DOUBLE_EQ(corrected.bore, 0.05 * (1 + 1.665e-5 * 40));
  EXPECT_DOUBLE_EQ(corrected.diameter, 0.1 * (1 + 1.116e-5 * 40));
  const double shift = (corrected.measured / as_measured.measured - 1) * 100;
  EXPECT_LT(shift, -0.12);
  EXPECT_GT(shift, -0.15);
  EXPECT_LT(corrected.reynolds, as_measured.reynolds) << "Re of the larger pipe";

  hot.temperature = 68;
  hot.reference_temperature = 68;  // the same, in any unit: no correction
  ASSERT_TRUE(reduce_raw_row(hot, Expansibility::kIso2003, at_reference, error)) << error;
  EXPECT_EQ(at_reference.measured, as_measured.measured);
  EXPECT_EQ(at_reference.beta, as_measured.beta);
}

TEST(RawRow, Materials) {
  struct Case {
    const char* name;
    double alpha;  // AGA Report No. 3 Part 2, Table 2-1, in/in/degF x 1.8
  };
  const Case cases[] = {
      {"304", 0.00000925 * 1.8},
      {"316 SS", 0.00000925 * 1.8},
      {"SS-304", 0.00000925 * 1.8},
      {"Carbon Steel", 0.00000620 * 1.8},
      {"carbon_steel", 0.00000620 * 1.8},
      {"MONEL", 0.00000795 * 1.8},
      {" \tcarbon  steel\t ", 0.00000620 * 1.8},
      // pandas writes a column of grade numbers with a blank in it as floats,
      // and with decimal=',' as German floats.
      {"304.0", 0.00000925 * 1.8},
      {"316,00", 0.00000925 * 1.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double alpha = 0;
    ASSERT_TRUE(material_expansion(c.name, alpha));
    EXPECT_EQ(alpha, c.alpha);
  }
  double alpha = 7;
  EXPECT_FALSE(material_expansion("brass", alpha));
  EXPECT_FALSE(material_expansion("", alpha));
  EXPECT_FALSE(material_expansion("304.5", alpha));
  EXPECT_FALSE(material_expansion("316.", alpha));
  EXPECT_FALSE(material_expansion(".0", alpha));
  EXPECT_FALSE(material_expansion("carbon steel" + std::string(80, 'x'), alpha));
  EXPECT_EQ(alpha, 7);
}

TEST(RawRow, BadRowsNameTheQuantity) {
  struct Case {
    void (*change)(RawRow&);
    const char* error;
    Expansibility expansibility = Expansibility::kIso2003;
  };
  const Case cases[] = {
      {[](RawRow& r) { r.dp = 0; }, "dp must be above 0"},
      {[](RawRow& r) { r.dp = -5; }, "dp must be above 0"},
      {[](RawRow& r) { r.qm = kAbsent; }, "qm is missing"},
      {[](RawRow& r) { r.qm = -1; }, "qm must be above 0"},
      {[](RawRow& r) { r.rho1 = -1000; }, "rho1 must be above 0"},
      {[](RawRow& r) { r.mu = 0; }, "mu must be above 0"},
      {[](RawRow& r) { r.bore = INFINITY; }, "bore must be above 0"},
      {[](RawRow& r) { r.diameter = kAbsent; }, "diameter is missing"},
      {[](RawRow& r) { r.bore = r.diameter; }, "bore must be below diameter"},
      {[](RawRow& r) { r.bore = 2 * r.diameter; }, "bore must be below diameter"},
      {[](RawRow& r) { r.kappa = 1.4; }, "p1 or p2 is missing (kappa makes it a gas)"},
      {[](RawRow& r) { r.kappa = -1.4; }, "kappa must be above 0"},
      {[](RawRow& r) { r.kappa = 1.4, r.p1 = 1e4; }, "dp must be below p1"},
      {[](RawRow& r) { r.p1 = -1; }, "p1 must be above 0"},
      {[](RawRow& r) { r.p2 = 0; }, "p2 must be above 0"},
      {[](RawRow& r) { r.kappa = 0.1, r.p1 = 1.5e4; },
       "dp is too large against p1: epsilon is not above 0", Expansibility::k1991},
      {[](RawRow& r) { r.temperature = 60; }, "bore_alpha or bore_material is missing"},
      {[](RawRow& r) { r.temperature = 60, r.bore_alpha = 1e-5; },
       "pipe_alpha or pipe_material is missing"},
      {[](RawRow& r) { r.temperature = -300, r.bore_alpha = r.pipe_alpha = 1e-5; },
       "temperature must be above absolute zero"},
      {[](RawRow& r) { r.temperature = 60, r.reference_temperature = kAbsent; },
       "reference_temperature must be above absolute zero"},
      {[](RawRow& r) { r.temperature = 60, r.bore_alpha = 1, r.pipe_alpha = 0; },
       "bore must be below diameter"},
      {[](RawRow& r) { r.temperature = 60, r.bore_alpha = -1, r.pipe_alpha = 0; },
       "bore must be above 0 at the flowing temperature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    RawRow row = water_row();
    c.change(row);
    ReducedRow r;
    r.beta = 7;
    std::string error;
    EXPECT_FALSE(reduce_raw_row(row, c.expansibility, r, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(r.beta, 7) << "left alone";
  }
}

}  // namespace
}  // namespace korvin
