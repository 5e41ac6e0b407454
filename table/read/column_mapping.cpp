#include "table/read/column_mapping.h"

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
    if (name.empty()) found += "\"\"";
    for (std::size_t k = 0; k < name.size() && k < kMaxNameShown; ++k) {
      const unsigned char c = static_cast<unsigned char>(name[k]);
      found += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    if (name.size() > kMaxNameShown) found += "...";
  }
  if (names.size() > 20) found += ", ...";
  return found;
}

}  // namespace

bool names_needed_columns(const std::vector<std::string_view>& names, const ColumnChoice& choice) {
  bool named[kInputFieldCount] = {};
  for (const std::string_view name : names) {
    const NameMatch m = match_column_name(name, choice);
    if (m.field >= 0) named[m.field] = true;
  }
  return named[kBetaInput] && named[kDiameterInput] && named[kReynoldsInput];
}

bool read_header(const std::vector<std::string_view>& names, ColumnMapping& mapping,
                 std::string& error) {
  ColumnMapping mapped;
  mapped.diameter_mm = mapping.diameter_mm;
  mapped.line = mapping.line;
  mapped.choice = mapping.choice;
  mapped.header = true;
  mapped.field_count = names.size();
  for (std::size_t& c : mapped.column) c = kNoColumn;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const NameMatch match = match_column_name(names[i], mapping.choice);
    if (match.field < 0) {
      mapped.carried.push_back(i);
      mapped.carried_names.emplace_back(trim(names[i]));
      continue;
    }
    std::size_t& column = mapped.column[match.field];
    if (column != kNoColumn) {
      error = "the header names " + std::string(kInputFieldNames[match.field]) +
              " twice (columns " + std::to_string(column + 1) + " and " + std::to_string(i + 1) +
              ")";
      return false;
    }
    column = i;
    if (match.unit != NamedUnit::kAsChosen) {
      mapped.diameter_mm = match.unit == NamedUnit::kMillimetres;
    }
  }
  std::string missing, accepted;
  for (const InputField f : {kBetaInput, kDiameterInput, kReynoldsInput}) {
    if (mapped.column[f] != kNoColumn) continue;
    if (!missing.empty()) missing += ", ";
    missing += kInputFieldNames[f];
    accepted +=
        "; " + std::string(kInputFieldNames[f]) + " may be named " + accepted_names(f, true);
  }
  if (!missing.empty()) {
    error = "the header has no column for " + missing +
            " (it needs beta, diameter and reynolds; measured is optional); its columns are: " +
            found_names(names) + accepted + ", or any name given with --columns FIELD=NAME";
    return false;
  }
  mapping = std::move(mapped);
  return true;
}

}  // namespace korvin
