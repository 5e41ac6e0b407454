#pragma once
// Which field of a row is which, decided once from the start of the input and
// then the same for every line: the state that a reader of any block of lines
// after the header needs, as a plain copyable value.
//
// A header names the columns in any order, by the names of column_names.h
// or those given with --columns. Other columns are carried to the output
// unchanged, after the computed ones. Without a header the columns are
// beta,diameter,reynolds[,measured]. The mapping also holds how each line is
// cut into fields (a separator, TSV escapes, JSON Lines) and whether its
// numbers have a decimal comma.
//   "Re, ID, Beta, D"  -> reynolds 0, beta 2, diameter 3, carried {1: "ID"}

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "table/read/column_names.h"
#include "table/read/fields.h"

namespace korvin {

enum InputField { kBetaInput, kDiameterInput, kReynoldsInput, kMeasuredInput, kInputFieldCount };

inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
inline constexpr const char* kInputFieldNames[kInputFieldCount] = {"beta", "diameter", "reynolds",
                                                                   "measured"};

// How every line of the input is cut into fields and its numbers read.
struct LineFormat {
  bool json_lines = false;
  Dialect dialect;
  bool decimal_comma = false;
  std::vector<std::string> keys;  // JSON Lines: the first line's keys, its header
};

struct ColumnMapping {
  bool header = false;
  std::size_t field_count = 0;                          // with a header, the fields of every row
  std::size_t column[kInputFieldCount] = {0, 1, 2, 3};  // kNoColumn: not in the input
  bool diameter_mm = false;                             // the diameter is in millimetres
  std::vector<std::size_t> carried;                     // columns carried to the output
  std::vector<std::string> carried_names;
  LineFormat line;
  ColumnChoice choice;  // names given with --columns
};

// Whether names (a first line's fields) name beta, diameter and reynolds:
// then the line is a header even when another field is a number.
bool names_needed_columns(const std::vector<std::string_view>& names, const ColumnChoice& choice);

// Sets the columns of mapping from the fields of a header line, keeping its
// line format, its --columns and its unit of the diameter unless the header
// names the unit (diameter_in, diameter_mm). False, with error saying what is
// wrong (for a missing column: the columns found and the names accepted) and
// the mapping left alone, when it lacks beta, diameter or reynolds or names
// one of them twice.
bool read_header(const std::vector<std::string_view>& names, ColumnMapping& mapping,
                 std::string& error);

}  // namespace korvin
