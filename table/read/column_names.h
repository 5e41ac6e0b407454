#pragma once
// Which header names mean beta, the diameter, the Reynolds number and the
// measured Cd: the names engineers write (any case; a blank, '-' and '_' all
// alike), or the exact names the user gives with --columns, in any language.
//   "Re_D", "ReD", "Reynolds number"  -> reynolds
//   "Cd_meas", "measured C"           -> measured
//   --columns beta=Beta-Verhältnis    -> that header, exactly, is beta

#include <string>
#include <string_view>

namespace korvin {

inline constexpr int kNamedFieldCount = 4;  // beta, diameter, reynolds, measured
inline constexpr const char* kNamedFields[kNamedFieldCount] = {"beta", "diameter", "reynolds",
                                                               "measured"};

// A name that says the diameter's unit overrides the unit the user chose.
enum class NamedUnit { kAsChosen, kInches, kMillimetres };

struct ColumnChoice {
  std::string names[kNamedFieldCount];  // from --columns; empty: not given
};

// "beta=NAME,diameter=NAME,reynolds=NAME,measured=NAME", any of them, in
// any order; a NAME may be quoted with "..." to hold a comma. False, with
// error, for an unknown field, a field given twice, or an empty name.
bool parse_columns_option(std::string_view text, ColumnChoice& choice, std::string& error);

struct NameMatch {
  int field = -1;  // 0..3, or -1 for a carried column
  NamedUnit unit = NamedUnit::kAsChosen;
};

// The meaning of one header name. A field the user named with --columns is
// found by that name alone (blanks around it ignored); its aliases then
// name nothing.
NameMatch match_column_name(std::string_view name, const ColumnChoice& choice);

// The names accepted for a field, for --help, or for messages in ASCII
// alone: "reynolds, re, re_d, red, r, ...".
std::string accepted_names(int field, bool ascii_only = false);

}  // namespace korvin
