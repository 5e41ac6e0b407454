#include "table/run/process_block.h"

#include "table/evaluate/evaluate_row.h"
#include "table/run/block_reader.h"
#include "table/write/output_columns.h"

namespace korvin {

TableSetup make_setup(const TableOptions& options, const ColumnMapping& mapping) {
  return {options, mapping, output_names(mapping)};
}

std::string overlong_line_error() {
  return "line is longer than " + std::to_string(kMaxLineLength) + " characters";
}

void reject_line(long long line_number, std::string_view what, BlockOutput& output) {
  output.any_rejected = true;
  output.err += "korvin-table: line ";
  output.err += std::to_string(line_number);
  output.err += ": ";
  output.err += what;
  output.err += '\n';
}

void take_row(const TableSetup& setup, const TableRow& row, long long line_number,
              BlockOutput& output) {
  RowResult result = evaluate_row(row);
  if (setup.options.inside_limits) keep_inside_limits(result);
  if (!setup.options.plot_path.empty() && row.has_measured) {
    for (int e = 0; e < kAllEquations; ++e) {
      double residual;
      if (residual_of(result, e, residual)) {
        add_plot_point(output.plot_points, e, line_number, row.reynolds_double, residual);
      }
    }
  }
  if (setup.options.summary) {
    if (!row.has_measured) return;
    RowResiduals& r = output.residuals.emplace_back();
    for (int e = 0; e < kAllEquations; ++e) {
      if (residual_of(result, e, r.residual[e])) r.present |= 1u << e;
    }
  } else {
    output_cells(setup.mapping, row, result, output.fields, output.cells);
    write_record(setup.options.format, setup.names, output.cells.data(), output.out);
  }
}

void process_block(const TableSetup& setup, std::string_view whole_lines,
                   long long first_line_number, BlockOutput& output) {
  output.out.clear();
  output.err.clear();
  output.residuals.clear();
  output.plot_points = {};
  output.any_rejected = false;
  long long line_number = first_line_number;
  std::string error;
  for (std::size_t pos = 0; pos < whole_lines.size(); ++line_number) {
    const LineSpan span = find_line_end(whole_lines, pos);
    const std::string_view line = whole_lines.substr(pos, span.content_end - pos);
    pos = span.next;
    // The reader hands such a line on cut to one byte over the limit.
    if (line.size() > kMaxLineLength) {
      reject_line(line_number, overlong_line_error(), output);
      continue;
    }
    TableRow row;
    const LineKind kind = read_row(line, setup.mapping, row, output.fields, error);
    if (kind == LineKind::kBad) reject_line(line_number, error, output);
    if (kind == LineKind::kData) take_row(setup, row, line_number, output);
  }
}

}  // namespace korvin
