#pragma once
// What the user chose for a run of korvin-table: set by the command line
// (table/options.h), read by every stage of the run.

#include <cstddef>
#include <string>

#include "models/taps.h"
#include "table/evaluate/equations.h"
#include "table/plot/plot.h"
#include "table/read/column_names.h"
#include "table/read/input_format.h"
#include "table/read/raw_row.h"
#include "table/write/record_format.h"

namespace korvin {

// The input is read in blocks of about this many bytes.
inline constexpr std::size_t kTableBlockSize = std::size_t{1} << 18;

struct TableOptions {
  bool summary = false;        // residual statistics instead of the rows
  bool inside_limits = false;  // keep_inside_limits on every row
  bool diameter_mm = false;    // the unit of a diameter column that does not name one
  Taps taps = Taps::kFlange;   // of rows without a taps column
  Expansibility expansibility = Expansibility::kIso2003;  // of gas rows
  int base = kIso2003;  // the equation the differences of solved rows are from
  OutputFormat format = OutputFormat::kCsv;
  std::string plot_path;  // empty: no plot, and no plot points kept
  std::string plot_by;    // the carried column whose values colour the plot's points
  PlotAxis plot_x = PlotAxis::kReynolds;
  int jobs = 1;
  std::size_t block_size = kTableBlockSize;
  // Reading: the separator (0: detected), numbers with a decimal comma (also
  // when the separator is not a comma), the format (detected), the columns.
  char delimiter = 0;
  bool decimal_comma = false;
  InputFormat input_format = InputFormat::kAuto;
  ColumnChoice columns;
  std::string input_name;  // of the file, whose extension may say its format
  // Writing: a byte-order mark first; CSV's separator and decimal mark
  // follow delimiter and decimal_comma.
  bool bom = false;
};

// How the records are written.
inline RecordStyle record_style(const TableOptions& options) {
  return {options.format, csv_style(options.delimiter, options.decimal_comma)};
}

}  // namespace korvin
