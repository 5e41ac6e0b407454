#include "table/run/run_table.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <utility>

#include "table/read/input_check.h"
#include "table/run/block_reader.h"
#include "table/run/input_start.h"
#include "table/run/pipeline.h"
#include "table/run/process_block.h"

namespace korvin {
namespace {

bool emit(std::FILE* f, const std::string& text, int& error_number) {
  if (text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size()) return true;
  error_number = errno;
  return false;
}

// A block's output into the results and the streams; false when out fails.
bool merge(const BlockOutput& block, TableResults& results, std::FILE* out, std::FILE* err,
           int& error_number) {
  int ignored = 0;
  emit(err, block.err, ignored);
  for (const RowResiduals& row : block.residuals) {
    for (int e = 0; e < kAllEquations; ++e) {
      if ((row.present >> e & 1) != 0) add_residual(results.totals.stats[e], row.residual[e]);
    }
  }
  merge_plot_sample(results.plot_points, block.plot_points);
  results.any_rejected = results.any_rejected || block.any_rejected;
  if (!emit(out, block.out, error_number)) return false;
  if (block.flush && std::fflush(out) != 0) {
    error_number = errno;
    return false;
  }
  return true;
}

// The most a block's output buffer grows to, for each byte of its input: a
// row of a few dozen bytes gives some 19 numbers (and JSON Lines their
// names), and a buffer grows by doubling. Measured on generated rows with
// short fields, the widest common case.
double output_per_input_byte(const TableOptions& options) {
  if (options.summary) return 0;
  return options.format == OutputFormat::kJsonLines ? 28 : 10;
}

}  // namespace

RunPlan plan_run(const TableOptions& options) {
  // A block, its carry and its output, per byte of block.
  const double per_byte = 2 + output_per_input_byte(options);
  const double budget = static_cast<double>(kMaxBytesInFlight);
  const int jobs = std::max(options.jobs, 1);
  // Smaller blocks, down to a floor, keep three per worker in the budget.
  const double fitting = budget / (3.0 * jobs * per_byte);
  RunPlan plan;
  plan.block_size = static_cast<std::size_t>(
      std::clamp(fitting, static_cast<double>(std::min(kMinBlockSize, options.block_size)),
                 static_cast<double>(options.block_size)));
  const auto blocks = static_cast<int>(
      std::clamp(budget / (static_cast<double>(plan.block_size) * per_byte), 2.0, 1e6));
  plan.pipeline.jobs = std::min(jobs, blocks);
  plan.pipeline.blocks_per_worker = std::clamp(blocks / plan.pipeline.jobs, 1, 3);
  return plan;
}

RunTableOutcome run_table(const TableOptions& options, int fd, std::string already_read,
                          std::FILE* out, std::FILE* err, TableResults& results) {
  results = {};
  const RunPlan plan = plan_run(options);
  BlockReaderOptions reading;
  reading.block_size = plan.block_size;
  reading.max_line_length = kMaxLineLength;
  reading.hand_on_when_waiting = true;
  BlockReader reader(fd, std::move(already_read), 1, reading);
  StartCheck check;
  reader.watch_start(kInputCheckLength, std::ref(check));
  BlockOutput head;
  const InputStart start = read_input_start(reader, check, options, head);
  head.flush = reader.waited();
  if (reader.error() != 0) return {RunTableEnd::kReadFailed, reader.error()};
  results.stopped = start.stopped;
  int error_number = 0;
  if (!merge(head, results, out, err, error_number)) {
    return {RunTableEnd::kWriteFailed, error_number};
  }
  if (start.stopped) return {};

  const TableSetup& setup = start.setup;
  const PipelineEnd end = run_pipeline<BlockOutput>(
      reader, plan.pipeline,
      [&setup](const BlockView& block, BlockOutput& output) {
        process_block(setup, block.text, block.first_line, output);
        output.flush = block.waited;
      },
      [&](const BlockOutput& output) { return merge(output, results, out, err, error_number); });
  if (end == PipelineEnd::kStopped) return {RunTableEnd::kWriteFailed, error_number};
  if (reader.error() != 0) return {RunTableEnd::kReadFailed, reader.error()};
  // The rest of the start, from a pipe that waited before it was all in.
  if (reader.refused()) {
    results.stopped = true;
    int ignored = 0;
    emit(err, "korvin-table: " + check.refusal() + "\n", ignored);
    return {};
  }

  std::string tail;
  if (options.summary) write_summary(results.totals, options.format, tail);
  if (!emit(out, tail, error_number) || std::fflush(out) != 0) {
    if (error_number == 0) error_number = errno;
    return {RunTableEnd::kWriteFailed, error_number};
  }
  return {};
}

}  // namespace korvin
