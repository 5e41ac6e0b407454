#pragma once
// A line read as a row of a file without header, as the tests of the
// evaluation want it: D in millimetres when mm.

#include <string>
#include <string_view>

#include "table/table.h"

inline LineKind read_positional_row(std::string_view line, TableRow& row, std::string& error,
                                    bool mm = false) {
  TableLayout layout;
  layout.diameter_mm = mm;
  FieldList fields;
  return read_row(line, layout, row, fields, error);
}
