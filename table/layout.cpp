#include "table/layout.h"

namespace {

struct Alias {
  std::string_view name;  // lower case
  InputField field;
  bool millimetres;
};

constexpr Alias kAliases[] = {
    {"beta", kBetaField, false},
    {"b", kBetaField, false},
    {"diameter", kDiameterField, false},
    {"d", kDiameterField, false},
    {"diameter_in", kDiameterField, false},
    {"diameter_mm", kDiameterField, true},
    {"reynolds", kReynoldsField, false},
    {"re", kReynoldsField, false},
    {"re_d", kReynoldsField, false},
    {"r", kReynoldsField, false},
    {"measured", kMeasuredField, false},
    {"m", kMeasuredField, false},
    {"cd", kMeasuredField, false},
    {"measured_cd", kMeasuredField, false},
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
  TableLayout mapped;
  mapped.format = layout.format;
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
    if (alias->field == kDiameterField) mapped.diameter_mm = alias->millimetres;
  }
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
