/*
 * Turns the value of --columns into one chosen header name per field, and a table's header names
 * into field numbers. parse_columns_option walks the text with a single index that take_name moves
 * forward, and fills a ColumnChoice. match_column_name then asks that choice first and the alias
 * table second. Field numbers are positions in kNamedFields, so that array, the names in
 * ColumnChoice and the numbers in kAliases must keep the same order.
 */
#include "table/read/column_names.h"

#include "table/read/text.h"

namespace korvin {
namespace {

struct Alias {
  std::string_view name;  // as --help shows it; matched folded, as a header is
  int field;
  NamedUnit unit;
};

// Chosen from what calibration sheets, lab exports and papers' data files
// use; the first name of each field is the one korvin-table writes.
constexpr Alias kAliases[] = {
    {"beta", 0, NamedUnit::kAsChosen},
    {"b", 0, NamedUnit::kAsChosen},
    {"beta_ratio", 0, NamedUnit::kAsChosen},
    {"diameter_ratio", 0, NamedUnit::kAsChosen},
    {"d/D", 0, NamedUnit::kAsChosen},
    {"\xCE\xB2", 0, NamedUnit::kAsChosen},  // β
    {"\xCE\x92", 0, NamedUnit::kAsChosen},  // Β
    {"diameter", 1, NamedUnit::kAsChosen},
    {"d", 1, NamedUnit::kAsChosen},
    {"pipe_diameter", 1, NamedUnit::kAsChosen},
    {"pipe_id", 1, NamedUnit::kAsChosen},
    {"inside_diameter", 1, NamedUnit::kAsChosen},
    {"d_pipe", 1, NamedUnit::kAsChosen},
    {"diameter_in", 1, NamedUnit::kInches},
    {"d_in", 1, NamedUnit::kInches},
    {"pipe_diameter_in", 1, NamedUnit::kInches},
    {"diameter_mm", 1, NamedUnit::kMillimetres},
    {"d_mm", 1, NamedUnit::kMillimetres},
    {"pipe_diameter_mm", 1, NamedUnit::kMillimetres},
    {"reynolds", 2, NamedUnit::kAsChosen},
    {"re", 2, NamedUnit::kAsChosen},
    {"re_d", 2, NamedUnit::kAsChosen},
    {"red", 2, NamedUnit::kAsChosen},
    {"r", 2, NamedUnit::kAsChosen},
    {"reynolds_number", 2, NamedUnit::kAsChosen},
    {"pipe_reynolds", 2, NamedUnit::kAsChosen},
    {"measured", 3, NamedUnit::kAsChosen},
    {"m", 3, NamedUnit::kAsChosen},
    {"cd", 3, NamedUnit::kAsChosen},
    {"c", 3, NamedUnit::kAsChosen},
    {"measured_cd", 3, NamedUnit::kAsChosen},
    {"measured_c", 3, NamedUnit::kAsChosen},
    {"cd_meas", 3, NamedUnit::kAsChosen},
    {"c_meas", 3, NamedUnit::kAsChosen},
    {"cd_measured", 3, NamedUnit::kAsChosen},
    {"c_measured", 3, NamedUnit::kAsChosen},
    {"cd_lab", 3, NamedUnit::kAsChosen},
};

// The comparison is exact, unlike that of headers: "Beta=x" in the option names no field, though a
// header "Beta" is found through the folded aliases. -1 means no such field.
int field_named(std::string_view name) {
  for (int f = 0; f < kNamedFieldCount; ++f) {
    if (name == kNamedFields[f]) return f;
  }
  return -1;
}

// One NAME of the option: up to the next comma, or quoted.
bool take_name(std::string_view text, std::size_t& i, std::string& name, std::string& error) {
  name.clear();
  // A quote counts only as the very first character of the name. Both branches leave i at the
  // comma or at the end of the text, which the caller relies on to step to the next pair.
  if (i < text.size() && text[i] == '"') {
    for (++i;; ++i) {
      if (i == text.size()) {
        error = "a quoted name in --columns does not close";
        return false;
      }
      if (text[i] != '"') {
        // A doubled quote stands for one quote and a single one closes the name, so "a""b" gives
        // a"b. A comma in here is plain text.
        name += text[i];
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        name += '"';
        ++i;
      } else {
        ++i;
        break;
      }
    }
    if (i < text.size() && text[i] != ',') {
      error = "text after a quoted name in --columns";
      return false;
    }
    return true;
  }
  const std::size_t comma = text.find(',', i);
  const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
  // Blanks around an unquoted name are dropped; those inside quotes are kept.
  name = std::string(trim(text.substr(i, end - i)));
  i = end;
  return true;
}

}  // namespace

bool parse_columns_option(std::string_view text, ColumnChoice& choice, std::string& error) {
  // Pairs are gathered in a local, so choice is unchanged when a later pair is refused.
  ColumnChoice parsed;
  std::size_t i = 0;
  // The test is <= so that an empty text or one that ends in a comma still enters the loop, finds
  // no '=' and is refused. After "beta=x," i equals the size, 7, and the search fails.
  while (i <= text.size()) {
    const std::size_t equals = text.find('=', i);
    if (equals == std::string_view::npos) {
      error = "--columns takes FIELD=NAME pairs (beta, diameter, reynolds, measured), not \"" +
              std::string(text.substr(i)) + "\"";
      return false;
    }
    const std::string_view key = trim(text.substr(i, equals - i));
    const int field = field_named(key);
    if (field < 0) {
      error = "--columns: \"" + std::string(key) +
              "\" is no field (beta, diameter, reynolds, measured)";
      return false;
    }
    i = equals + 1;
    std::string name;
    if (!take_name(text, i, name, error)) return false;
    // An empty string in names means "not given", so an empty name cannot be stored; the check for
    // a field given twice depends on this too.
    if (name.empty()) {
      error = "--columns: " + std::string(key) + " has an empty name";
      return false;
    }
    if (!parsed.names[field].empty()) {
      error = "--columns names " + std::string(key) + " twice";
      return false;
    }
    parsed.names[field] = name;
    if (i == text.size()) break;
    ++i;  // the comma
  }
  choice = parsed;
  return true;
}

NameMatch match_column_name(std::string_view name, const ColumnChoice& choice) {
  const std::string_view trimmed = trim(name);
  for (int f = 0; f < kNamedFieldCount; ++f) {
    // The user's names come before the aliases, so they may take a word that is an alias of
    // another field: with diameter=b, the header "b" is the diameter and not beta. Case counts
    // here.
    if (!choice.names[f].empty() && trimmed == choice.names[f]) return {f, NamedUnit::kAsChosen};
  }
  const std::string key = folded_name(name);
  for (const Alias& alias : kAliases) {
    if (folded_name(alias.name) != key) continue;
    // The user gave this field another header, so its alias is a carried column: with beta=X, a
    // header "beta" returns field -1.
    if (!choice.names[alias.field].empty()) return {};
    return {alias.field, alias.unit};
  }
  return {};
}

std::string accepted_names(int field, bool ascii_only) {
  std::string names;
  for (const Alias& alias : kAliases) {
    if (alias.field != field) continue;
    // Looking at the first byte is enough for this table: its two Greek names start with 0xCE and
    // the others are ASCII throughout.
    if (ascii_only && static_cast<unsigned char>(alias.name.front()) >= 0x80) continue;
    if (!names.empty()) names += ", ";
    names += alias.name;
  }
  return names;
}

}  // namespace korvin
