#pragma once
// The units of korvin-table's columns: a header name split into its base name
// and unit, and the unit's conversion to the SI unit of the column's quantity
// (degrees Celsius for temperatures). Units are read by UDUNITS-2, so any unit
// it knows is accepted (kg/h, lb/ft3, mbar, Pa·s, degF...), with the names
// that flow engineers write added to it: psia, inH2O (at 60 degF, as the US gas
// standards use it), cP, lbm.
//   split_header_name("qm [kg/h]", is_base) -> {"qm", "kg/h"}
//   split_header_name("dp_mbar", is_base)   -> {"dp", "mbar"}  (dp a base name)
//   find_unit_scale(Quantity::kPressure, "psia", "p1 (psia)", s, e) -> s.factor 6894.757...

#include <functional>
#include <string>
#include <string_view>

namespace korvin {

// What a column measures, which decides its SI unit.
enum class Quantity {
  kMassFlow,       // kg/s
  kPressure,       // Pa
  kDensity,        // kg/m3
  kViscosity,      // Pa s
  kLength,         // m
  kTemperature,    // degC
  kExpansion,      // 1/K, a linear expansion coefficient
  kDimensionless,  // 1
};

// The name of the quantity, for messages: "pressure", "mass flow"...
std::string_view quantity_name(Quantity quantity);

struct HeaderName {
  std::string_view base;  // trimmed, as written
  std::string_view unit;  // trimmed; empty when the name gives none
};

// Splits a header name: "base [unit]" or "base (unit)", or "base_unit" where
// is_base accepts the part before the last underscore that leaves a base name
// and does not accept the whole name (so bore_alpha stays whole). A name
// without a unit comes back whole with an empty unit.
HeaderName split_header_name(std::string_view name,
                             const std::function<bool(std::string_view)>& is_base);

// Whether UDUNITS-2 (with the names above) reads unit as a unit of any kind.
bool is_known_unit(std::string_view unit);

// si = value * factor + offset.
struct UnitScale {
  double factor = 1;
  double offset = 0;
  double to_si(double value) const { return value * factor + offset; }
};

// The conversion of unit to the SI unit of quantity ("-" and "1" are
// dimensionless). False, with error naming the unit and the column, when the
// unit is unknown or not one of that quantity, or the unit database cannot be
// read. Safe to call from several threads.
bool find_unit_scale(Quantity quantity, std::string_view unit, std::string_view column,
                     UnitScale& scale, std::string& error);

}  // namespace korvin
