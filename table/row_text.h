#pragma once
// What the reader of a row tells its writer: the decimal of each input field
// where it is the shortest text of the single read from it, so that writing
// the field back needs no search for it. Private to table/.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "table/table.h"

inline constexpr std::size_t kFieldCount = 4;

struct FieldText {
  std::uint32_t digits = 0;  // 0: not known
  int exponent = 0;
};

// read_row, also giving the decimal of each field where it is the shortest.
LineKind read_row_fields(std::string_view line, bool first_content, bool diameter_in_mm,
                         TableRow& row, std::string& error, FieldText (&text)[kFieldCount]);

// write_row, taking the input fields from their decimals where known.
void write_row_fields(const TableRow& row, const RowResult& result,
                      const FieldText (&text)[kFieldCount], std::string& out);
