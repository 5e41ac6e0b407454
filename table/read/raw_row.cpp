/*
 * Checks a raw row quantity by quantity, corrects bore and diameter to the flowing temperature,
 * and then forms beta, Reynolds number, epsilon and measured C from the corrected lengths. The
 * checks come before the formulas that use their values, so a new formula belongs after the checks
 * of its inputs. No state is kept between calls. The material lookup is not called by the
 * reduction, which expects the coefficients already in the row.
 */
#include "table/read/raw_row.h"

#include <string>

#include "models/orifice_flow.h"
#include "table/read/text.h"

namespace korvin {

namespace {

// The coefficients of AGA Report No. 3 Part 2 (2000) and API MPMS 14.3.2,
// Table 2-1, given there per degree Fahrenheit (in/in/degF); times 1.8 per
// kelvin.
constexpr double kStainless = 0.00000925 * 1.8;    // 304 and 316 stainless steel
constexpr double kMonel = 0.00000795 * 1.8;        // Monel
constexpr double kCarbonSteel = 0.00000620 * 1.8;  // carbon steel

struct Material {
  const char* name;  // folded_name without its underscores
  double alpha;
};

// The match is exact, so a new entry has to be lower case without blanks, - or _, or no input can
// equal it.
constexpr Material kMaterials[] = {
    {"304", kStainless},
    {"304ss", kStainless},
    {"ss304", kStainless},
    {"304stainless", kStainless},
    {"316", kStainless},
    {"316ss", kStainless},
    {"ss316", kStainless},
    {"316stainless", kStainless},
    {"carbonsteel", kCarbonSteel},
    {"cs", kCarbonSteel},
    {"monel", kMonel},
    {"monel400", kMonel},
};

// The length at flowing temperature of one measured at the reference.
double at_temperature(double length, double alpha, const RawRow& row) {
  // With stainless steel, 0.05 m measured at 20 degC and flowing at 120 degC gives 0.05 * (1 +
  // 1.665e-5 * 100) = 0.05008325 m.
  return length * (1 + alpha * (row.temperature - row.reference_temperature));
}

bool positive(double v) { return v > 0 && std::isfinite(v); }

}  // namespace

bool material_expansion(std::string_view material, double& alpha) {
  // The name as kMaterials keeps it: lower case, without blanks, - and _;
  // folded in place, as every raw row names its materials.
  char folded[64];
  std::size_t length = 0;
  for (const char c : material) {
    if (is_blank(c) || c == '-' || c == '_') continue;
    if (length == sizeof folded) return false;  // far longer than any name known
    folded[length++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::string_view name(folded, length);
  // A grade number written as a float (304.0, or 316,0 with a decimal comma),
  // as pandas writes a numeric column that has a blank in it.
  const std::size_t mark = name.find_first_of(".,");
  // Digits must fill everything before the mark and zeros everything after it: "316.0" becomes
  // "316", while "304.5" and "304." stay whole and match no entry.
  if (mark != std::string_view::npos && mark > 0 && mark + 1 < name.size() &&
      name.find_first_not_of("0123456789") == mark &&
      name.find_first_not_of('0', mark + 1) == std::string_view::npos) {
    name = name.substr(0, mark);
  }
  for (const Material& m : kMaterials) {
    if (name == m.name) {
      alpha = m.alpha;
      return true;
    }
  }
  return false;
}

std::string_view material_names() { return "304, 316, carbon steel, monel"; }

bool reduce_raw_row(const RawRow& row, Expansibility expansibility, ReducedRow& reduced,
                    std::string& error) {
  const auto refuse = [&](const char* why) {
    error = why;
    return false;
  };
  // Absence is tested first because NaN also fails positive() and would otherwise be reported as
  // not above 0.
  const auto check = [&](double v, const char* name) {
    if (!is_given(v)) {
      error = std::string(name) + " is missing";
    } else if (!positive(v)) {
      error = std::string(name) + " must be above 0";
    } else {
      return true;
    }
    return false;
  };
  // Liquid and gas rows both need these six; the first bad one in this order is the one reported.
  if (!check(row.qm, "qm") || !check(row.dp, "dp") || !check(row.rho1, "rho1") ||
      !check(row.mu, "mu") || !check(row.bore, "bore") || !check(row.diameter, "diameter")) {
    return false;
  }
  // The presence of kappa alone makes the row a gas.
  const bool gas = is_given(row.kappa);
  if (gas && !positive(row.kappa)) return refuse("kappa must be above 0");

  // Filled locally, so a refused row leaves the caller's reduced untouched.
  ReducedRow r;
  // p1 wins where both pressures are given. From p2 90000 and dp 10000 it becomes 100000. A liquid
  // with neither keeps p1 absent.
  if (is_given(row.p1)) {
    if (!positive(row.p1)) return refuse("p1 must be above 0");
    r.p1 = row.p1;
  } else if (is_given(row.p2)) {
    if (!positive(row.p2)) return refuse("p2 must be above 0");
    r.p1 = row.p2 + row.dp;
  } else if (gas) {
    return refuse("p1 or p2 is missing (kappa makes it a gas)");
  }
  if (gas && !(row.dp < r.p1)) return refuse("dp must be below p1");

  r.bore = row.bore;
  r.diameter = row.diameter;
  if (is_given(row.temperature)) {
    if (!(row.temperature >= -273.15) || !std::isfinite(row.temperature)) {
      return refuse("temperature must be above absolute zero");
    }
    if (!(row.reference_temperature >= -273.15) || !std::isfinite(row.reference_temperature)) {
      return refuse("reference_temperature must be above absolute zero");
    }
    if (!is_given(row.bore_alpha)) return refuse("bore_alpha or bore_material is missing");
    if (!is_given(row.pipe_alpha)) return refuse("pipe_alpha or pipe_material is missing");
    if (!std::isfinite(row.bore_alpha)) return refuse("bore_alpha must be finite");
    if (!std::isfinite(row.pipe_alpha)) return refuse("pipe_alpha must be finite");
    r.bore = at_temperature(row.bore, row.bore_alpha, row);
    r.diameter = at_temperature(row.diameter, row.pipe_alpha, row);
    // Finite inputs can still shrink a length to 0 or below, or overflow it, so the corrected
    // lengths are checked again.
    if (!positive(r.bore)) return refuse("bore must be above 0 at the flowing temperature");
    if (!positive(r.diameter)) {
      return refuse("diameter must be above 0 at the flowing temperature");
    }
  }
  // Compared after the correction, since different plate and pipe coefficients can change which is
  // larger.
  if (!(r.bore < r.diameter)) return refuse("bore must be below diameter");

  r.beta = r.bore / r.diameter;
  r.reynolds = pipe_reynolds(row.qm, row.mu, r.diameter);
  // A liquid skips this and keeps epsilon 1 and an absent pressure ratio.
  if (gas) {
    r.epsilon = expansibility == Expansibility::kIso2003
                    ? expansibility_iso2003(r.beta, row.dp, r.p1, row.kappa)
                    : expansibility_1991(r.beta, row.dp, r.p1, row.kappa);
    r.pressure_ratio = (r.p1 - row.dp) / r.p1;
    // Written as a negation so that a NaN epsilon is refused too.
    if (!(r.epsilon > 0)) return refuse("dp is too large against p1: epsilon is not above 0");
  }
  r.measured = discharge_coefficient_from_flow(row.qm, r.beta, r.epsilon, r.bore, row.dp, row.rho1);
  // Positive finite inputs can still overflow or underflow to 0 in these results.
  if (!positive(r.reynolds)) return refuse("qm / (mu diameter) is beyond the range of a double");
  if (!positive(r.measured)) return refuse("the measured C is beyond the range of a double");
  reduced = r;
  return true;
}

}  // namespace korvin
