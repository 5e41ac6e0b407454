/*
 * Checks how units are looked up and how a column's header name is cut into base name and unit. A
 * lookup takes a quantity and a unit's spelling and fills a scale, whose to_si then converts
 * values; a refusal must give an exact message and leave the caller's scale as it was. The
 * splitter is tested apart from the lookup: it asks a callback which names are bases. Expected
 * values are worked out from the constants below, not from the scales under test. Temperatures are
 * the exception to SI, as they come out in degrees Celsius.
 */
#include "table/read/units.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace korvin {
namespace {

// Exact definitions (NIST Special Publication 811, 2008, appendix B): the
// pound 0.45359237 kg, the inch 0.0254 m, standard gravity 9.80665 m/s2, the
// hour 3600 s. The pound-force per square inch follows from them; the inch of
// water at 60 degF is 0.0254 m x 9.80665 m/s2 x 999.001 kg/m3 (water at
// 60 degF as UDUNITS-2 has it; NIST lists 248.84 Pa).
constexpr double kPound = 0.45359237;
constexpr double kInch = 0.0254;
constexpr double kPsi = kPound * 9.80665 / (kInch * kInch);
// Makes 0.3048 m; its cube turns lb/ft3 into kg/m3, so 62.4 lb/ft3 is about 999.55 kg/m3.
constexpr double kFoot = 12 * kInch;

TEST(Units, EachUnitOnce) {
  struct Case {
    Quantity quantity;
    const char* unit;
    // si is in the unit the quantity is kept in, which for temperatures is the degree Celsius.
    double value, si;
    const char* why;
  };
  // Temperatures need an offset besides a factor: 212 degF is (212 - 32) / 1.8 = 100, and 293.15 K
  // less 273.15 is 20. An expansion coefficient is per degree of difference, so 1/degF takes only
  // the factor 1.8 and no offset. All four spellings of the inch of water must give the same
  // result, about 24884 Pa for 100.
  const Case cases[] = {
      {Quantity::kMassFlow, "kg/s", 2.5, 2.5, "SI mass flow"},
      {Quantity::kMassFlow, "kg/h", 3600, 1, "an hour is 3600 s"},
      {Quantity::kMassFlow, "lb/s", 1, kPound, "the pound"},
      {Quantity::kMassFlow, "lb/h", 3600, kPound, "pound per hour"},
      {Quantity::kMassFlow, "lbm/h", 3600, kPound, "lbm as US practice writes it"},
      {Quantity::kPressure, "Pa", 101325, 101325, "SI pressure"},
      {Quantity::kPressure, "kPa", 1.5, 1500, "kilopascal"},
      {Quantity::kPressure, "MPa", 2, 2e6, "megapascal"},
      {Quantity::kPressure, "mbar", 250, 25000, "millibar: 100 Pa"},
      {Quantity::kPressure, "bar", 40, 4e6, "bar: 1e5 Pa"},
      {Quantity::kPressure, "psi", 1, kPsi, "pound-force per square inch"},
      {Quantity::kPressure, "psia", 14.696, 14.696 * kPsi, "psia: absolute, as the columns are"},
      {Quantity::kPressure, "inH2O", 100, 100 * kInch * 9.80665 * 999.001,
       "inch of water, 60 degF"},
      // UDUNITS-2 would read these as an inch times its water column of
      // 4 degC, 0.1 % above the 60 degF inch.
      {Quantity::kPressure, "in H2O", 100, 100 * kInch * 9.80665 * 999.001,
       "the inch of water with a blank"},
      {Quantity::kPressure, "inch H2O", 100, 100 * kInch * 9.80665 * 999.001,
       "the inch of water spelled out"},
      {Quantity::kPressure, "in.H2O", 100, 100 * kInch * 9.80665 * 999.001,
       "the inch of water abbreviated with a point"},
      {Quantity::kDensity, "kg/m3", 998.2, 998.2, "SI density"},
      {Quantity::kDensity, "kg/m^3", 1.2, 1.2, "with a caret"},
      {Quantity::kDensity, "kg/m³", 1.2, 1.2, "with a superscript three"},
      {Quantity::kDensity, "lb/ft3", 62.4, 62.4 * kPound / (kFoot * kFoot * kFoot), "lb/ft3"},
      {Quantity::kViscosity, "Pa.s", 1e-3, 1e-3, "SI viscosity"},
      {Quantity::kViscosity, "Pa·s", 1e-3, 1e-3, "with a middle dot"},
      {Quantity::kViscosity, "mPa.s", 1.002, 1.002e-3, "millipascal second"},
      {Quantity::kViscosity, "cP", 1.002, 1.002e-3, "centipoise: 1 mPa s"},
      {Quantity::kLength, "m", 0.1, 0.1, "SI length"},
      {Quantity::kLength, "mm", 50.8, 0.0508, "millimetre"},
      {Quantity::kLength, "in", 4.026, 4.026 * kInch, "inch"},
      {Quantity::kTemperature, "degC", 60, 60, "Celsius is the temperatures' unit"},
      {Quantity::kTemperature, "°C", 15, 15, "with a degree sign"},
      {Quantity::kTemperature, "degF", 212, 100, "boiling water"},
      {Quantity::kTemperature, "°F", -40, -40, "where the scales meet"},
      {Quantity::kTemperature, "K", 293.15, 20, "kelvin"},
      {Quantity::kExpansion, "1/K", 1.6e-5, 1.6e-5, "per kelvin"},
      {Quantity::kExpansion, "1/degF", 9.25e-6, 9.25e-6 * 1.8, "per degree Fahrenheit"},
      {Quantity::kDimensionless, "-", 0.5, 0.5, "a dash: no unit"},
      {Quantity::kDimensionless, "1", 0.5, 0.5, "one: no unit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    UnitScale scale;
    std::string error;
    // A failed lookup ends the test here, since to_si would otherwise work with a scale nobody
    // filled.
    ASSERT_TRUE(find_unit_scale(c.quantity, c.unit, "column", scale, error)) << error;
    // The allowance is relative plus absolute: about 4e-7 for 4e6 Pa, while for an expansion near
    // 1e-5 the fixed 1e-13 decides.
    EXPECT_NEAR(scale.to_si(c.value), c.si, 1e-13 * std::abs(c.si) + 1e-13);
  }
}

// Two refusals are told apart: a spelling that is no known unit, and a known unit that does not
// fit the quantity, such as kg/h for a pressure. Gauge pressure is refused although psia is taken,
// because psig cannot be made absolute without the atmospheric pressure. Both messages quote unit
// and column with a question mark for each byte outside printable ASCII, so the two-byte degree
// sign shows as two.
TEST(Units, RefusesNamingUnitAndColumn) {
  struct Case {
    Quantity quantity;
    const char* unit;
    const char* column;
    const char* error;
  };
  const Case cases[] = {
      {Quantity::kPressure, "psig", "p1 (psig)", "unknown unit 'psig' in column 'p1 (psig)'"},
      {Quantity::kMassFlow, "scfh", "qm [scfh]", "unknown unit 'scfh' in column 'qm [scfh]'"},
      {Quantity::kPressure, "kg/h", "dp [kg/h]",
       "'kg/h' is not a unit of pressure in column 'dp [kg/h]'"},
      {Quantity::kTemperature, "F", "temperature [F]",
       "'F' is not a unit of temperature in column 'temperature [F]'"},
      {Quantity::kLength, "", "bore []", "unknown unit '' in column 'bore []'"},
      {Quantity::kDimensionless, "mm", "beta [mm]",
       "'mm' is not a unit of dimensionless numbers in column 'beta [mm]'"},
      {Quantity::kLength, "-", "bore [-]", "'-' is not a unit of length in column 'bore [-]'"},
      {Quantity::kPressure, "i\x9aH2O", "dp (i\x9aH2O)",
       "unknown unit 'i?H2O' in column 'dp (i?H2O)'"},
      {Quantity::kTemperature, "°X", "T [°X]", "unknown unit '??X' in column 'T [??X]'"},
      {Quantity::kPressure, "H2O", "dp [H2O]",
       "'H2O' is not a unit of pressure in column 'dp [H2O]'"},
      {Quantity::kPressure, "in H2O x", "dp [in H2O x]",
       "unknown unit 'in H2O x' in column 'dp [in H2O x]'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    // Sevens are no unit's factor in these tests, so a refused lookup that still wrote to the
    // scale would show below.
    UnitScale scale{7, 7};
    std::string error;
    EXPECT_FALSE(find_unit_scale(c.quantity, c.unit, c.column, scale, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(scale.factor, 7);
  }
}

TEST(Units, SplitsHeaderNames) {
  // Stands in for the caller's list of column names. It knows lower case only, yet "D [in]" must
  // come back as "D": the base keeps the header's own spelling.
  const auto is_base = [](std::string_view name) {
    for (const char* base : {"qm", "dp", "p1", "bore", "bore_alpha", "diameter", "temperature",
                             "reference_temperature", "d", "re_d", "beta", "mu"}) {
      if (name == base) return true;
    }
    return false;
  };
  struct Case {
    const char* name;
    const char* base;
    const char* unit;
    const char* why;
  };
  // bore and bore_alpha are both bases, so the longest has to be tried first: cutting
  // "bore_alpha_1/degF" after bore would leave the unit "alpha_1/degF". An underscore splits only
  // after a known base, which keeps "run_id" whole. Blanks inside the brackets go, but the unit's
  // case stays, since in units it carries meaning, as in mPa and MPa.
  const Case cases[] = {
      {"qm [kg/h]", "qm", "kg/h", "brackets"},
      {"p1 (psia)", "p1", "psia", "parentheses"},
      {"  mu [ cP ] ", "mu", "cP", "blanks around"},
      {"dp_mbar", "dp", "mbar", "underscore suffix"},
      {"bore_alpha", "bore_alpha", "", "a base name with an underscore stays whole"},
      {"bore_alpha_1/degF", "bore_alpha", "1/degF", "suffix after such a base"},
      {"reference_temperature_degF", "reference_temperature", "degF", "longest base wins"},
      {"temperature [degF]", "temperature", "degF", "temperature"},
      {"re_d", "re_d", "", "an alias with an underscore"},
      {"Re_D (-)", "Re_D", "-", "dimensionless, as written"},
      {"beta [-]", "beta", "-", "dimensionless beta"},
      {"D [in]", "D", "in", "one-letter base"},
      {"ID", "ID", "", "no unit, no base: whole"},
      {"run_id", "run_id", "", "underscore before no base: whole"},
      {"[kg]", "[kg]", "", "brackets without a base: whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const HeaderName split = split_header_name(c.name, is_base);
    EXPECT_EQ(split.base, c.base);
    EXPECT_EQ(split.unit, c.unit);
  }
}

}  // namespace
}  // namespace korvin
