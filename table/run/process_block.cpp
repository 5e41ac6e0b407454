#include "table/run/process_block.h"

#include <cctype>
#include <cstdint>

#include "table/evaluate/evaluate_row.h"
#include "table/evaluate/limits.h"
#include "table/read/text.h"
#include "table/run/block_reader.h"
#include "table/write/output_columns.h"

namespace korvin {

TableSetup make_setup(const TableOptions& options, const ColumnMapping& mapping) {
  TableSetup setup;
  setup.options = options;
  setup.mapping = mapping;
  setup.names = output_names(mapping);
  setup.style = record_style(options);
  setup.layout = RecordLayout(setup.style, setup.names);
  if (!options.plot_path.empty()) setup.plot_cuts = std::make_shared<SharedPlotCuts>();
  for (int e = 0; e < kAllEquations; ++e) setup.plot_limits[e] = limits_of(~FailedLimits{0}, e);
  return setup;
}

std::string overlong_line_error() {
  return "line is longer than " + std::to_string(kMaxLineLength) + " characters";
}

bool find_plot_group_field(TableSetup& setup, std::string& error) {
  const std::string& wanted = setup.options.plot_by;
  if (wanted.empty() || setup.options.plot_path.empty()) return true;
  const ColumnMapping& m = setup.mapping;
  std::string lower = wanted;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string carried;
  for (std::size_t i = 0; i < m.carried_names.size(); ++i) {
    if (same_ignoring_case(m.carried_names[i], lower)) {
      setup.plot_group_field = m.carried[i];
      return true;
    }
    carried += (i ? ", " : "") + m.carried_names[i];
  }
  error = "--plot-by=" + wanted + ": ";
  if (!m.header)
    error += "the input has no header to name its columns";
  else if (carried.empty())
    error += "the input has no column of that name (it carries no other columns)";
  else
    error += "the input has no column of that name (its other columns: " + carried + ")";
  return false;
}

// The x of the row's point, as the plot's axis asks: D in the unit of the
// input's diameter column.
double plot_x(const TableSetup& setup, const TableRow& row) {
  switch (setup.options.plot_x) {
    case PlotAxis::kBeta:
      return row.beta_double;
    case PlotAxis::kDiameter:
      return setup.mapping.diameter_mm ? row.diameter_mm : row.diameter_double;
    case PlotAxis::kReynolds:
      break;
  }
  return row.reynolds_double;
}

// The group of the row just read: the value of its --plot-by field (empty
// where the row is short of it).
std::uint32_t row_group(const TableSetup& setup, BlockOutput& output) {
  const auto& fields = output.fields.fields;
  return plot_group(output.plot_points, setup.plot_group_field < fields.size()
                                            ? fields[setup.plot_group_field]
                                            : std::string_view());
}

// The points of a row that some equation may keep (few rows have one): out
// of the row loop, so that the loop keeps its registers for the many that
// only count. Flattened, as the push of a point is left out of line else.
[[gnu::noinline, gnu::flatten]] void keep_row_points(const TableSetup& setup, const TableRow& row,
                                                     const RowResult& result, std::uint64_t key,
                                                     unsigned kept, BlockOutput& output) {
  PlotSample& sample = output.plot_points;
  const std::uint32_t group = setup.plot_group_field == kNoColumn ? 0 : row_group(setup, output);
  const double x = plot_x(setup, row);
  for (int e = 0; e < kAllEquations; ++e) {
    if ((kept >> e & 1u) == 0) continue;
    PlotValue value{x, result.equation[e].residual, 0,
                    (result.failed_limits & setup.plot_limits[e]) == 0, group};
    if (e == kIso2003 && result.has_uncertainty_iso2003)
      value.uncertainty = result.uncertainty_iso2003;
    keep_plot_point(sample, static_cast<std::size_t>(e), key, value);
  }
}

[[gnu::noinline]] void add_solved_plot_points(const TableSetup& setup, const TableRow& row,
                                              const RowResult& result, std::uint64_t key,
                                              BlockOutput& output) {
  // The group is looked up only for a row with a point to keep: a name no
  // kept point has is never drawn.
  constexpr std::uint32_t kNotLookedUp = UINT32_MAX;
  std::uint32_t group_id = setup.plot_group_field == kNoColumn ? 0 : kNotLookedUp;
  auto group = [&] {
    if (group_id == kNotLookedUp) group_id = row_group(setup, output);
    return group_id;
  };
  const double x = plot_x(setup, row);
  PlotSample& sample = output.plot_points;
  // A solved row has no residuals: its points are each equation's
  // difference from the base, at that equation's own solution.
  const SolvedRow& solved = *result.solved;
  for (int e = 0; e < kAllEquations; ++e) {
    if (!solved.has_difference[e]) continue;
    const FlowSolution& at = solved.by[e];
    const double own_x = setup.options.plot_x == PlotAxis::kReynolds ? at.reynolds
                         : setup.options.plot_x == PlotAxis::kBeta   ? at.beta
                                                                     : x;
    const auto equation = static_cast<std::size_t>(e);
    if (!count_plot_residual(sample, equation, key, solved.difference[e])) continue;
    PlotValue value{own_x, solved.difference[e], 0, (solved.failed[e] & setup.plot_limits[e]) == 0,
                    group()};
    if (e == kIso2003 && solved.has_uncertainty_qm) value.uncertainty = solved.uncertainty_qm;
    keep_plot_point(sample, equation, key, value);
  }
}

// Inlined in the row loop: it is called for every row, and most rows only
// count their residuals.
[[gnu::always_inline]] inline void add_plot_points(const TableSetup& setup, const TableRow& row,
                                                   const RowResult& result, long long line_number,
                                                   BlockOutput& output) {
  // Every row passes here: one key for the row's points, and the limits
  // read from the masks the setup took.
  const std::uint64_t key = plot_key(line_number);
  PlotSample& sample = output.plot_points;
  if (sample.totals.size() < kAllEquations) prepare_plot_equations(sample, kAllEquations);
  if (result.solved) {
    add_solved_plot_points(setup, row, result, key, output);
    end_plot_row(sample);
    return;
  }
  // Every residual counted; the points of the equations whose cut the key
  // passes formed after.
  static_assert(PlotSample::kRowEquations == kAllEquations);
  const unsigned kept = count_plot_row(sample, key, [&](unsigned e, double& r) {
    r = result.equation[e].residual;
    return result.equation[e].has_residual;
  });
  if (kept != 0) keep_row_points(setup, row, result, key, kept, output);
}

void reject_line(long long line_number, const RowFault& fault, std::string_view what,
                 BlockOutput& output) {
  output.any_rejected = true;
  output.messages.add(line_number, fault, what);
  output.watch.reject_row(fault);
}

void take_row(const TableSetup& setup, const TableRow& row, long long line_number,
              BlockOutput& output) {
  RowResult result = evaluate_row(row, setup.options.base);
  // A row no equation can solve is rejected, not read: counted once, as such.
  if (!result.error.empty()) {
    reject_line(line_number, {FaultKind::kNoSolution, kNoField}, result.error, output);
    return;
  }
  output.watch.read_row();
  if (setup.options.inside_limits) keep_inside_limits(result);
  if (!setup.options.plot_path.empty() && (row.has_measured || result.solved)) {
    add_plot_points(setup, row, result, line_number, output);
  }
  if (setup.options.summary) {
    const SummaryValues values = summary_values(row, result);
    if (values.present != 0) output.summary_values.push_back(values);
  } else {
    write_output_record(setup.layout, setup.mapping, row, result, output.fields, output.cells,
                        output.out);
  }
}

void process_block(const TableSetup& setup, std::string_view whole_lines,
                   long long first_line_number, BlockOutput& output) {
  output.out.clear();
  output.err.clear();
  output.summary_values.clear();
  clear_plot_sample(output.plot_points);
  if (setup.plot_cuts) take_plot_cuts(output.plot_points, *setup.plot_cuts);
  output.any_rejected = false;
  output.messages.clear();
  output.watch = {};
  long long line_number = first_line_number;
  std::string error;
  RowFault fault;
  for (std::size_t pos = 0; pos < whole_lines.size(); ++line_number) {
    const LineSpan span = find_line_end(whole_lines, pos);
    const std::string_view line = whole_lines.substr(pos, span.content_end - pos);
    pos = span.next;
    // The reader hands such a line on cut to one byte over the limit.
    if (line.size() > kMaxLineLength) {
      reject_line(line_number, {FaultKind::kTooLong, kNoField}, overlong_line_error(), output);
      continue;
    }
    TableRow row;
    const LineKind kind = read_row(line, setup.mapping, row, output.fields, error, &fault);
    if (kind == LineKind::kBad) reject_line(line_number, fault, error, output);
    if (kind == LineKind::kData) take_row(setup, row, line_number, output);
  }
}

}  // namespace korvin
