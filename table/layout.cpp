/*
 * Maps the names of a header line to the input fields through a table of aliases and gathers the
 * other columns as carried ones. The result is built in a separate layout that replaces the
 * caller's only on success, so a refused header leaves the caller's layout as it was.
 */
#include "table/layout.h"

namespace {

// A diameter name that says its unit overrides the unit the user chose; a
// plain one keeps it.
enum class Unit { kAsChosen, kInches, kMillimetres };

// The name must be in lower case: the comparison lowers only the header's letters, so a capital
// here would never match.
struct Alias {
  std::string_view name;  // lower case
  InputField field;
  Unit unit;
};

constexpr Alias kAliases[] = {
    {"beta", kBetaField, Unit::kAsChosen},
    {"b", kBetaField, Unit::kAsChosen},
    {"diameter", kDiameterField, Unit::kAsChosen},
    {"d", kDiameterField, Unit::kAsChosen},
    {"diameter_in", kDiameterField, Unit::kInches},
    {"diameter_mm", kDiameterField, Unit::kMillimetres},
    {"reynolds", kReynoldsField, Unit::kAsChosen},
    {"re", kReynoldsField, Unit::kAsChosen},
    {"re_d", kReynoldsField, Unit::kAsChosen},
    {"r", kReynoldsField, Unit::kAsChosen},
    {"measured", kMeasuredField, Unit::kAsChosen},
    {"m", kMeasuredField, Unit::kAsChosen},
    {"cd", kMeasuredField, Unit::kAsChosen},
    {"measured_cd", kMeasuredField, Unit::kAsChosen},
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

bool same_ignoring_case(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c =
        name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != lower[i]) return false;
  }
  return true;
}

const Alias* find_alias(std::string_view name) {
  for (const Alias& alias : kAliases) {
    if (same_ignoring_case(trim(name), alias.name)) return &alias;
  }
  return nullptr;
}

}  // namespace

bool read_header(const std::vector<std::string_view>& names, TableLayout& layout,
                 std::string& error) {
  // Only the format and the chosen unit come over from the caller; the columns are mapped afresh.
  TableLayout mapped;
  mapped.format = layout.format;
  mapped.diameter_mm = layout.diameter_mm;
  mapped.header = true;
  mapped.field_count = names.size();
  // 0 is a real column, so an absent field needs a value of its own.
  for (std::size_t& c : mapped.column) c = kNoColumn;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Alias* alias = find_alias(names[i]);
    if (alias == nullptr) {
      // A misspelt name lands here too: "bta,d,re" carries column 0, then fails below for want of
      // beta.
      mapped.carried.push_back(i);
      mapped.carried_names.emplace_back(trim(names[i]));
      continue;
    }
    std::size_t& column = mapped.column[alias->field];
    // Two aliases of one field clash as well: "beta,b" is refused, naming columns 1 and 2.
    if (column != kNoColumn) {
      error = "the header names " + std::string(kInputFieldNames[alias->field]) +
              " twice (columns " + std::to_string(column + 1) + " and " + std::to_string(i + 1) +
              ")";
      return false;
    }
    column = i;
    // With mm chosen, a header "diameter_in" sets this to false, while "d" leaves it true.
    if (alias->unit != Unit::kAsChosen) mapped.diameter_mm = alias->unit == Unit::kMillimetres;
  }
  // Gathers every missing field first, so that one message names them all.
  std::string missing;
  for (const InputField f : {kBetaField, kDiameterField, kReynoldsField}) {
    if (mapped.column[f] != kNoColumn) continue;
    if (!missing.empty()) missing += ", ";
    missing += kInputFieldNames[f];
  }
  if (!missing.empty()) {
    error = "the header has no column for " + missing +
            " (it needs beta, diameter and reynolds; measured is optional)";
    return false;
  }
  layout = std::move(mapped);
  return true;
}
