#pragma once
// korvin-table's stages driven as the run drives them, for the tests: a line
// read as a row of a file without header, a row written as the CSV record of
// a file without header, and a whole text through run_table.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "table/evaluate/evaluate_row.h"
#include "table/read/read_row.h"
#include "table/run/run_table.h"
#include "table/write/output_columns.h"
#include "table/write/record_format.h"
#include "tests/table/input_source.h"

namespace korvin {

inline constexpr std::string_view kTableHeader =
    "beta,diameter,reynolds,measured,cd_api1990,cd_api1985,cd_asme1984,cd_iso2003,"
    "residual_api1990,residual_api1985,residual_asme1984,residual_iso2003,status_api1990,"
    "status_api1985_asme1984,limits_api1990,limits_api1985,limits_asme1984,limits_iso2003,"
    "uncertainty_iso2003\n";
inline constexpr std::string_view kSummaryHeader = "equation,count,mean,stddev,min,max,rms\n";

inline LineKind read_positional_row(std::string_view line, TableRow& row, std::string& error,
                                    bool mm = false) {
  ColumnMapping mapping;
  mapping.diameter_mm = mm;
  FieldList fields;
  return read_row(line, mapping, row, fields, error);
}

// Appends the row as CSV in the columns of kTableHeader, with its line end.
inline void write_row(const TableRow& row, const RowResult& result, std::string& out) {
  const ColumnMapping positional;
  const std::vector<std::string> names = output_names(positional);
  std::vector<OutputCell> cells;
  output_cells(positional, row, result, FieldList{}, cells);
  write_record(OutputFormat::kCsv, names, cells.data(), out);
}

inline std::vector<std::string> split(std::string_view s, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t at = s.find(separator);
    parts.emplace_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// The fields of the one row that line gives in a file without header.
inline std::vector<std::string> fields_of(const std::string& line, bool mm = false,
                                          bool inside_limits = false) {
  TableRow row;
  std::string error;
  EXPECT_EQ(read_positional_row(line, row, error, mm), LineKind::kData) << error;
  RowResult result = evaluate_row(row);
  if (inside_limits) keep_inside_limits(result);
  std::string out;
  write_row(row, result, out);
  EXPECT_EQ(out.back(), '\n');
  out.pop_back();
  return split(out, ',');
}

// The index of a column of kTableHeader.
inline std::size_t column(std::string_view name) {
  const std::vector<std::string> names =
      split(kTableHeader.substr(0, kTableHeader.size() - 1), ',');
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

inline std::string read_back(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

struct RunOutput {
  std::string out, err;
  RunTableEnd end = RunTableEnd::kDone;
  int error_number = 0;
  bool rejected = false;
  bool stopped = false;
  bool operator==(const RunOutput&) const = default;
};

// The text through run_table, from a file or from a pipe fed in writes of
// write_size bytes.
inline RunOutput run_text(const std::string& text, const TableOptions& options,
                          bool pipe_it = false, std::size_t write_size = 100,
                          std::string already_read = {}) {
  const InputSource source(text, pipe_it, write_size);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  TableResults results;
  const RunTableOutcome r =
      run_table(options, source.fd(), std::move(already_read), out, err, results);
  RunOutput o;
  o.end = r.end;
  o.error_number = r.error_number;
  o.rejected = results.any_rejected;
  o.stopped = results.stopped;
  o.out = read_back(out);
  o.err = read_back(err);
  return o;
}

inline TableOptions table_options(bool summary = false, bool mm = false,
                                  bool inside_limits = false) {
  TableOptions options;
  options.summary = summary;
  options.diameter_mm = mm;
  options.inside_limits = inside_limits;
  return options;
}

}  // namespace korvin
