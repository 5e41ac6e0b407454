#include "table/read/column_mapping.h"

#include <algorithm>
#include <utility>

#include "table/read/text.h"

namespace korvin {
namespace {

constexpr std::size_t kMaxNameShown = 40;

// The header's names as a message shows them: printable ASCII, each cut
// short, at most the first 20.
std::string found_names(const std::vector<std::string_view>& names) {
  std::string found;
  for (std::size_t i = 0; i < names.size() && i < 20; ++i) {
    const std::string_view name = trim(names[i]);
    if (!found.empty()) found += ", ";
    found += name.empty() ? "\"\"" : printable(name, kMaxNameShown);
  }
  if (names.size() > 20) found += ", ...";
  return found;
}

// What each raw column measures; the materials and the taps are text.
struct RawKind {
  Quantity quantity;
  bool text;
};

constexpr RawKind kRawKinds[kRawInputCount] = {
    {Quantity::kMassFlow, false},      {Quantity::kPressure, false},
    {Quantity::kPressure, false},      {Quantity::kPressure, false},
    {Quantity::kDensity, false},       {Quantity::kViscosity, false},
    {Quantity::kDimensionless, false}, {Quantity::kLength, false},
    {Quantity::kTemperature, false},   {Quantity::kTemperature, false},
    {Quantity::kExpansion, false},     {Quantity::kExpansion, false},
    {Quantity::kDimensionless, true},  {Quantity::kDimensionless, true},
    {Quantity::kDimensionless, true},  {Quantity::kDimensionless, false},
    {Quantity::kDimensionless, false}, {Quantity::kDimensionless, false},
    {Quantity::kDimensionless, false}, {Quantity::kDimensionless, false},
};

constexpr double kMetresPerInch = 0.0254;
constexpr double kMetresPerMillimetre = 0.001;

int find_raw(std::string_view name) {
  for (int f = 0; f < kRawInputCount; ++f) {
    if (same_ignoring_case(name, kRawInputNames[f])) return f;
  }
  return -1;
}

// One column of the header, by name, with the unit its name gives.
struct NamedColumn {
  NameMatch match;
  int raw = -1;
  HeaderName name;
};

// The whole name first (diameter_mm, a name given with --columns), then its
// base where the name ends in a unit.
NamedColumn name_column(std::string_view text, const ColumnChoice& choice) {
  NamedColumn n;
  n.name = {text, {}};
  n.match = match_column_name(text, choice);
  if (n.match.field >= 0) {
    // A name given with --columns may end in the unit of its column, in
    // brackets; one that is no unit is only part of the name.
    const char last = text.empty() ? '\0' : text.back();
    if (n.match.unit == NamedUnit::kAsChosen && (last == ']' || last == ')')) {
      const HeaderName split = split_header_name(text, [](std::string_view) { return true; });
      if (!split.unit.empty() && is_known_unit(split.unit)) n.name = split;
    }
    return n;
  }
  n.raw = find_raw(text);
  if (n.raw >= 0) return n;
  const auto is_base_name = [&choice](std::string_view base) {
    return match_column_name(base, choice).field >= 0 || find_raw(base) >= 0;
  };
  n.name = split_header_name(text, is_base_name);
  // A suffix that is no unit leaves the name whole, as one of a carried
  // column (m_dot, d_ref): only brackets insist on a unit.
  const char last = text.empty() ? '\0' : text.back();
  if (!n.name.unit.empty() && last != ']' && last != ')' && !is_known_unit(n.name.unit)) {
    n.name = {text, {}};
  }
  n.match = match_column_name(n.name.base, choice);
  if (n.match.field < 0) n.raw = find_raw(n.name.base);
  return n;
}

std::string twice(std::string_view name, std::size_t first, std::size_t second) {
  return "the header names " + std::string(name) + " twice (columns " + std::to_string(first + 1) +
         " and " + std::to_string(second + 1) + ")";
}

// The unit of an input field: beta, reynolds and measured are pure numbers,
// the diameter a length.
bool input_unit(int field, const NamedColumn& n, std::string_view column, ColumnMapping& mapped,
                std::string& error) {
  if (n.name.unit.empty()) return true;
  if (field != kDiameterInput) {
    UnitScale scale;
    if (!find_unit_scale(Quantity::kDimensionless, n.name.unit, column, scale, error)) {
      return false;
    }
    if (scale.factor != 1 || scale.offset != 0) {
      error = "unit '" + printable(n.name.unit) + "' of column '" + printable(column) +
              "' scales a pure number: write the number itself";
      return false;
    }
    return true;
  }
  UnitScale scale;
  if (!find_unit_scale(Quantity::kLength, n.name.unit, column, scale, error)) return false;
  mapped.diameter_scale = scale;
  mapped.diameter_unit_named = true;
  // The output and the reduced rows write the diameter in inches or in
  // millimetres; raw rows may give it in any length unit.
  if (scale.factor == kMetresPerInch) mapped.diameter_mm = false;
  if (scale.factor == kMetresPerMillimetre) mapped.diameter_mm = true;
  return true;
}

bool raw_unit(int field, const NamedColumn& n, std::string_view column, ColumnMapping& mapped,
              std::string& error) {
  if (n.name.unit.empty()) return true;
  if (kRawKinds[field].text) {
    error = "column '" + printable(column) + "' holds names and takes no unit";
    return false;
  }
  mapped.unit_named[field] = true;
  return find_unit_scale(kRawKinds[field].quantity, n.name.unit, column, mapped.raw_scale[field],
                         error);
}

std::string missing_list(const ColumnMapping& m, std::initializer_list<InputField> inputs,
                         std::initializer_list<RawInput> raws) {
  std::string missing;
  const auto add = [&](const char* name) {
    if (!missing.empty()) missing += ", ";
    missing += name;
  };
  for (const InputField f : inputs) {
    if (m.column[f] == kNoColumn) add(kInputFieldNames[f]);
  }
  for (const RawInput f : raws) {
    if (m.raw_column[f] == kNoColumn) add(kRawInputNames[f]);
  }
  return missing;
}

// Raw rows: the quantities the reduction needs, and no reduced field beside
// them but the diameter they share.
bool check_raw(ColumnMapping& m, const std::vector<std::string_view>& names, std::string& error) {
  for (const InputField f : {kBetaInput, kReynoldsInput, kMeasuredInput}) {
    if (m.column[f] == kNoColumn) continue;
    error = std::string("the header names raw quantities and ") + kInputFieldNames[f] +
            ": raw rows give beta, reynolds and measured by their reduction";
    return false;
  }
  const std::string unsolvable = missing_list(m, {}, {kQmInput, kDpInput, kBoreInput});
  if (unsolvable.find(',') != std::string::npos) {
    error = "the header has no column for " + unsolvable +
            " (raw rows may leave out one of qm, dp and bore, which is then solved for)";
    return false;
  }
  const std::string missing = missing_list(m, {kDiameterInput}, {kRho1Input, kMuInput});
  if (!missing.empty()) {
    error = "the header has no column for " + missing +
            " (raw rows need qm, dp, rho1, mu, bore and diameter, or all but one of qm, dp "
            "and bore; p1 or p2 with kappa for a gas); its columns are: " +
            found_names(names);
    return false;
  }
  m.solve = !unsolvable.empty();
  if (m.raw_column[kQmInput] == kNoColumn) m.solve_mode = SolveMode::kMassFlow;
  if (m.raw_column[kDpInput] == kNoColumn) m.solve_mode = SolveMode::kDifferentialPressure;
  if (m.raw_column[kBoreInput] == kNoColumn) m.solve_mode = SolveMode::kBore;
  return true;
}

// Reduced rows beside raw columns, as korvin-table writes them from raw rows:
// the reduced fields are the row and the raw columns are carried, for its
// bore and diameter are at flowing temperature already and a second
// reduction would correct them twice.
void read_as_reduced(ColumnMapping& m) {
  for (int f = 0; f < kRawInputCount; ++f) {
    if (f == kTapsInput || m.raw_column[f] == kNoColumn) continue;
    m.carried.push_back(m.raw_column[f]);
    m.raw_column[f] = kNoColumn;
  }
  m.raw = false;
}

// The raw columns (and a taps column) are carried as any other column is, in
// the order of the columns; but the bore, which the output gives at flowing
// temperature as it gives the diameter.
void carry_raw_columns(ColumnMapping& m) {
  for (int f = 0; f < kRawInputCount; ++f) {
    if (m.raw_column[f] != kNoColumn && f != kBoreInput) m.carried.push_back(m.raw_column[f]);
  }
  std::sort(m.carried.begin(), m.carried.end());
}

}  // namespace

bool read_taps(std::string_view text, Taps& taps) {
  const std::string_view t = trim(text);
  if (same_ignoring_case(t, "flange")) {
    taps = Taps::kFlange;
  } else if (same_ignoring_case(t, "corner")) {
    taps = Taps::kCorner;
  } else if (same_ignoring_case(t, "d-d/2") || same_ignoring_case(t, "d and d/2")) {
    taps = Taps::kDD2;
  } else {
    return false;
  }
  return true;
}

const char* taps_name(Taps taps) {
  switch (taps) {
    case Taps::kCorner:
      return "corner";
    case Taps::kDD2:
      return "D-D/2";
    case Taps::kFlange:
      break;
  }
  return "flange";
}

bool names_needed_columns(const std::vector<std::string_view>& names, const ColumnChoice& choice) {
  bool named[kInputFieldCount] = {};
  for (const std::string_view name : names) {
    const NamedColumn n = name_column(trim(name), choice);
    if (n.match.field >= 0) named[n.match.field] = true;
  }
  return named[kBetaInput] && named[kDiameterInput] && named[kReynoldsInput];
}

bool read_header(const std::vector<std::string_view>& names, ColumnMapping& mapping,
                 std::string& error) {
  ColumnMapping mapped;
  mapped.diameter_mm = mapping.diameter_mm;
  mapped.taps = mapping.taps;
  mapped.expansibility = mapping.expansibility;
  mapped.line = mapping.line;
  mapped.choice = mapping.choice;
  mapped.header = true;
  mapped.field_count = names.size();
  for (std::size_t& c : mapped.column) c = kNoColumn;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view column = trim(names[i]);
    const NamedColumn n = name_column(column, mapping.choice);
    if (n.match.field >= 0) {
      std::size_t& at = mapped.column[n.match.field];
      if (at != kNoColumn) {
        error = twice(kInputFieldNames[n.match.field], at, i);
        // The bore and the pipe as d and D, as the standards write them.
        const std::string_view first = trim(names[at]);
        if (n.match.field == kDiameterInput && first != column &&
            folded_name(first) == folded_name(column)) {
          error +=
              "; names are read without regard to case, so d and D both name the pipe's "
              "diameter: name the orifice's column bore";
        }
        return false;
      }
      at = i;
      if (n.match.unit != NamedUnit::kAsChosen) {
        mapped.diameter_mm = n.match.unit == NamedUnit::kMillimetres;
      }
      if (!input_unit(n.match.field, n, column, mapped, error)) return false;
    } else if (n.raw >= 0) {
      std::size_t& at = mapped.raw_column[n.raw];
      if (at != kNoColumn) {
        error = twice(kRawInputNames[n.raw], at, i);
        return false;
      }
      at = i;
      if (!raw_unit(n.raw, n, column, mapped, error)) return false;
      if (n.raw != kTapsInput) mapped.raw = true;
    } else {
      mapped.carried.push_back(i);
      mapped.carried_names.emplace_back(column);
    }
  }
  if (mapped.raw && mapped.column[kBetaInput] != kNoColumn &&
      mapped.column[kDiameterInput] != kNoColumn && mapped.column[kReynoldsInput] != kNoColumn) {
    read_as_reduced(mapped);
  }
  if (mapped.raw) {
    if (!check_raw(mapped, names, error)) return false;
  } else {
    if (mapped.diameter_unit_named && mapped.diameter_scale.factor != kMetresPerInch &&
        mapped.diameter_scale.factor != kMetresPerMillimetre) {
      error = "the diameter of reduced rows is in in or mm, not as column '" +
              printable(trim(names[mapped.column[kDiameterInput]])) + "' says";
      return false;
    }
    const std::string missing =
        missing_list(mapped, {kBetaInput, kDiameterInput, kReynoldsInput}, {});
    if (!missing.empty()) {
      std::string accepted;
      for (const InputField f : {kBetaInput, kDiameterInput, kReynoldsInput}) {
        if (mapped.column[f] != kNoColumn) continue;
        accepted +=
            "; " + std::string(kInputFieldNames[f]) + " may be named " + accepted_names(f, true);
      }
      error = "the header has no column for " + missing +
              " (it needs beta, diameter and reynolds; measured is optional); its columns are: " +
              found_names(names) + accepted + ", or any name given with --columns FIELD=NAME";
      return false;
    }
  }
  carry_raw_columns(mapped);
  mapped.carried_names.clear();
  for (const std::size_t c : mapped.carried) mapped.carried_names.emplace_back(trim(names[c]));
  mapping = std::move(mapped);
  return true;
}

}  // namespace korvin
