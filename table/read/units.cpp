#include "table/read/units.h"

#include <udunits2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "table/read/text.h"

namespace korvin {

namespace {

struct QuantityInfo {
  const char* name;
  const char* si_unit;  // as UDUNITS-2 reads it
};

constexpr QuantityInfo kQuantities[] = {
    {"mass flow", "kg/s"},
    {"pressure", "Pa"},
    {"density", "kg/m3"},
    {"viscosity", "Pa.s"},
    {"length", "m"},
    {"temperature", "degC"},
    {"expansion coefficient", "1/K"},
    {"dimensionless numbers", "1"},
};

const QuantityInfo& info(Quantity quantity) { return kQuantities[static_cast<int>(quantity)]; }

// Names that metering practice writes and UDUNITS-2 lacks, each mapped to a
// unit it has. Absolute pressure is what the columns hold, so psia is psi;
// inH2O is the inch of water at 60 degF of the US gas measurement standards.
struct Alias {
  const char* name;
  const char* unit;
};
constexpr Alias kAliases[] = {
    {"psia", "psi"}, {"inH2O", "inch_H2O_60F"}, {"cP", "centipoise"}, {"cp", "centipoise"},
    {"lbm", "lb"},
};

// UDUNITS-2 keeps one unit system that is not safe to share between threads:
// it is read once, and every use is under the lock.
std::mutex units_lock;
ut_system* units = nullptr;
bool units_tried = false;

ut_system* unit_system() {
  if (!units_tried) {
    units_tried = true;
    ut_set_error_message_handler(ut_ignore);
    units = ut_read_xml(nullptr);
    if (units == nullptr) return nullptr;
    for (const Alias& alias : kAliases) {
      ut_unit* unit = ut_parse(units, alias.unit, UT_ASCII);
      if (unit == nullptr) continue;
      ut_map_symbol_to_unit(alias.name, UT_ASCII, unit);
      ut_free(unit);
    }
  }
  return units;
}

// UDUNITS-2 forms a factor as a product of the definitions' factors, which
// leaves an inch at 2.54 * 0.01, a unit in the last place off 0.0254. Fifteen
// digits give every factor of a decimal definition exactly and move the
// others by less than 5e-16.
double to_fifteen_digits(double factor) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", factor);
  return std::strtod(text, nullptr);
}

// "in H2O", "inch H2O", "in.H2O": the inch of water that inH2O names.
// UDUNITS-2 would read them as an inch times its own water column of 4 degC,
// 0.1 % above the 60 degF inch, without a word.
bool is_inch_of_water(std::string_view unit) {
  bool inches = false;
  for (const std::string_view inch : {"inches", "inch", "in"}) {
    if (unit.starts_with(inch)) {
      unit.remove_prefix(inch.size());
      inches = true;
      break;
    }
  }
  if (!inches) return false;
  while (!unit.empty() && (is_blank(unit.front()) || unit.front() == '.' || unit.front() == '*')) {
    unit.remove_prefix(1);
  }
  return unit == "H2O";
}

struct UnitDeleter {
  void operator()(ut_unit* unit) const { ut_free(unit); }
};

}  // namespace

std::string_view quantity_name(Quantity quantity) { return info(quantity).name; }

HeaderName split_header_name(std::string_view name,
                             const std::function<bool(std::string_view)>& is_base) {
  name = trim(name);
  if (!name.empty() && (name.back() == ']' || name.back() == ')')) {
    const char open = name.back() == ']' ? '[' : '(';
    const std::size_t at = name.rfind(open);
    if (at != std::string_view::npos && at > 0) {
      return {trim(name.substr(0, at)), trim(name.substr(at + 1, name.size() - at - 2))};
    }
  }
  if (!is_base(name)) {
    for (std::size_t at = name.rfind('_'); at != std::string_view::npos && at > 0;
         at = name.rfind('_', at - 1)) {
      if (is_base(name.substr(0, at))) return {name.substr(0, at), name.substr(at + 1)};
    }
  }
  return {name, {}};
}

bool is_known_unit(std::string_view unit) {
  unit = trim(unit);
  if (unit.empty()) return false;
  const std::string text = unit == "-" ? "1" : std::string(unit);
  std::lock_guard<std::mutex> hold(units_lock);
  ut_system* system = unit_system();
  if (system == nullptr) return false;
  std::unique_ptr<ut_unit, UnitDeleter> parsed(ut_parse(system, text.c_str(), UT_UTF8));
  return parsed != nullptr;
}

bool find_unit_scale(Quantity quantity, std::string_view unit, std::string_view column,
                     UnitScale& scale, std::string& error) {
  unit = trim(unit);
  const auto refuse = [&](const std::string& why) {
    error = why + " in column '" + printable(column) + "'";
    return false;
  };
  const std::string text(unit);
  // A dash is how tables write "no unit"; UDUNITS-2 writes it 1.
  const std::string parsed = unit == "-" ? "1" : is_inch_of_water(unit) ? "inH2O" : text;
  std::lock_guard<std::mutex> hold(units_lock);
  ut_system* system = unit_system();
  if (system == nullptr) return refuse("the unit database of UDUNITS-2 cannot be read");
  std::unique_ptr<ut_unit, UnitDeleter> from(ut_parse(system, parsed.c_str(), UT_UTF8));
  if (!from || unit.empty()) return refuse("unknown unit '" + printable(text) + "'");
  std::unique_ptr<ut_unit, UnitDeleter> to(ut_parse(system, info(quantity).si_unit, UT_ASCII));
  if (!to || !ut_are_convertible(from.get(), to.get())) {
    return refuse("'" + printable(text) + "' is not a unit of " + info(quantity).name);
  }
  cv_converter* converter = ut_get_converter(from.get(), to.get());
  if (converter == nullptr) return refuse("unknown unit '" + printable(text) + "'");
  const double offset = cv_convert_double(converter, 0.0);
  scale.factor = to_fifteen_digits(cv_convert_double(converter, 1.0) - offset);
  scale.offset = offset;
  cv_free(converter);
  return true;
}

}  // namespace korvin
