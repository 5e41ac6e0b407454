#include "table/read/column_mapping.h"

#include <utility>

#include "table/read/text.h"

namespace korvin {
namespace {

// A diameter name that says its unit overrides the unit the user chose; a
// plain one keeps it.
enum class Unit { kAsChosen, kInches, kMillimetres };

struct Alias {
  std::string_view name;  // lower case
  InputField field;
  Unit unit;
};

constexpr Alias kAliases[] = {
    {"beta", kBetaInput, Unit::kAsChosen},
    {"b", kBetaInput, Unit::kAsChosen},
    {"diameter", kDiameterInput, Unit::kAsChosen},
    {"d", kDiameterInput, Unit::kAsChosen},
    {"diameter_in", kDiameterInput, Unit::kInches},
    {"diameter_mm", kDiameterInput, Unit::kMillimetres},
    {"reynolds", kReynoldsInput, Unit::kAsChosen},
    {"re", kReynoldsInput, Unit::kAsChosen},
    {"re_d", kReynoldsInput, Unit::kAsChosen},
    {"r", kReynoldsInput, Unit::kAsChosen},
    {"measured", kMeasuredInput, Unit::kAsChosen},
    {"m", kMeasuredInput, Unit::kAsChosen},
    {"cd", kMeasuredInput, Unit::kAsChosen},
    {"measured_cd", kMeasuredInput, Unit::kAsChosen},
};

const Alias* find_alias(std::string_view name) {
  for (const Alias& alias : kAliases) {
    if (same_ignoring_case(trim(name), alias.name)) return &alias;
  }
  return nullptr;
}

}  // namespace

bool read_header(const std::vector<std::string_view>& names, ColumnMapping& mapping,
                 std::string& error) {
  ColumnMapping mapped;
  mapped.diameter_mm = mapping.diameter_mm;
  mapped.header = true;
  mapped.field_count = names.size();
  for (std::size_t& c : mapped.column) c = kNoColumn;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Alias* alias = find_alias(names[i]);
    if (alias == nullptr) {
      mapped.carried.push_back(i);
      mapped.carried_names.emplace_back(trim(names[i]));
      continue;
    }
    std::size_t& column = mapped.column[alias->field];
    if (column != kNoColumn) {
      error = "the header names " + std::string(kInputFieldNames[alias->field]) +
              " twice (columns " + std::to_string(column + 1) + " and " + std::to_string(i + 1) +
              ")";
      return false;
    }
    column = i;
    if (alias->unit != Unit::kAsChosen) mapped.diameter_mm = alias->unit == Unit::kMillimetres;
  }
  std::string missing;
  for (const InputField f : {kBetaInput, kDiameterInput, kReynoldsInput}) {
    if (mapped.column[f] != kNoColumn) continue;
    if (!missing.empty()) missing += ", ";
    missing += kInputFieldNames[f];
  }
  if (!missing.empty()) {
    error = "the header has no column for " + missing +
            " (it needs beta, diameter and reynolds; measured is optional)";
    return false;
  }
  mapping = std::move(mapped);
  return true;
}

}  // namespace korvin
