#pragma once
// Which field of a row is which, decided once from the start of the input and
// then the same for every line: the state that a reader of any block of lines
// after the header needs, as a plain copyable value.
//
// A header names the columns, case-insensitively and with blanks trimmed, in
// any order: beta (b), diameter (d, diameter_in; diameter_mm for millimetres),
// reynolds (re, re_d, r), measured (m, cd, measured_cd). Other columns are
// carried to the output unchanged, after the computed ones. Without a header
// the columns are beta,diameter,reynolds[,measured].
//   "Re, ID, Beta, D"  -> reynolds 0, beta 2, diameter 3, carried {1: "ID"}

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvin {

enum InputField { kBetaInput, kDiameterInput, kReynoldsInput, kMeasuredInput, kInputFieldCount };

inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
inline constexpr const char* kInputFieldNames[kInputFieldCount] = {"beta", "diameter", "reynolds",
                                                                   "measured"};

struct ColumnMapping {
  bool header = false;
  std::size_t field_count = 0;                          // with a header, the fields of every row
  std::size_t column[kInputFieldCount] = {0, 1, 2, 3};  // kNoColumn: not in the input
  bool diameter_mm = false;                             // the diameter is in millimetres
  std::vector<std::size_t> carried;                     // columns carried to the output
  std::vector<std::string> carried_names;
};

// Sets the columns of mapping from the fields of a header line, keeping its
// unit of the diameter unless the header names the unit (diameter_in,
// diameter_mm). False, with error saying what is wrong and the mapping left
// alone, when it lacks beta, diameter or reynolds or names one of them twice.
bool read_header(const std::vector<std::string_view>& names, ColumnMapping& mapping,
                 std::string& error);

}  // namespace korvin
