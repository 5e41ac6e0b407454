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
#include "table/write/csv_style.h"

namespace korvin {
namespace {

bool emit(std::FILE* f, const std::string& text, int& error_number) {
  if (text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size()) return true;
  error_number = errno;
  return false;
}

// The most a block's output buffer grows to, for each byte of its input: a
// row of a few dozen bytes gives some 19 numbers (and JSON Lines their
// names), and a buffer grows by doubling. Measured on generated rows with
// short fields, the widest common case.
double output_per_input_byte(const TableOptions& options) {
  if (options.summary) return 0;
  return options.format == OutputFormat::kJsonLines ? 28 : 10;
}

ReadingContext reading_context(const ColumnMapping& mapping) {
  return {mapping.line.dialect.separator, mapping.header, mapping.line.decimal_comma};
}

std::string give_up_text(const TableResults& results, const ReadingContext& context) {
  const RowFault fault = results.watch.fault();
  return "korvin-table: the first " + std::to_string(kEarlyStopRows) + " rows were all rejected (" +
         fault_label(fault) + "), so the run stops here: " + fault_hint(fault, context) + "\n";
}

// When no row was read at all, why that may be.
std::string nothing_read_text(const TableResults& results, const ReadingContext& context) {
  std::string text = "korvin-table: no row could be read";
  if (results.watch.one_fault()) {
    text += " (every one: " + fault_label(results.watch.fault()) + "): ";
    text += fault_hint(results.watch.fault(), context);
  }
  return text + "\n";
}

class Merger {
 public:
  Merger(TableResults& results, SharedPlotCuts* plot_cuts, std::FILE* out, std::FILE* err)
      : results_(results), plot_cuts_(plot_cuts), out_(out), err_(err) {}

  // A block's output into the results and the streams; false when out fails
  // or the run gives up.
  bool merge(const BlockOutput& block, const ReadingContext& context, int& error_number) {
    std::string messages = block.err;
    log_.take(block.messages, messages);
    for (const SummaryValues& values : block.summary_values) {
      add_to_summary(results_.totals, values);
    }
    merge_plot_sample(results_.plot_points, block.plot_points);
    if (plot_cuts_ != nullptr) share_plot_cuts(results_.plot_points, *plot_cuts_);
    results_.any_rejected = results_.any_rejected || block.any_rejected;
    results_.watch.merge(block.watch);
    if (results_.watch.stop_now()) {
      results_.gave_up = true;
      messages += give_up_text(results_, context);
    }
    int ignored = 0;
    emit(err_, messages, ignored);
    if (results_.gave_up) return false;
    if (!emit(out_, block.out, error_number)) return false;
    // The input waits: what is done is shown now.
    if (block.flush && std::fflush(out_) != 0) {
      error_number = errno;
      return false;
    }
    return true;
  }

  // The counts of the messages held back, and why nothing was read. After
  // an early stop the counts would depend on how far the blocks had been
  // read: its own message says all there is.
  void finish(const ReadingContext& context) {
    settle_plot_sample(results_.plot_points);
    std::string text;
    if (!results_.gave_up) log_.finish(text);
    if (!results_.gave_up && results_.watch.all_rejected()) {
      text += nothing_read_text(results_, context);
    }
    int ignored = 0;
    emit(err_, text, ignored);
  }

 private:
  TableResults& results_;
  SharedPlotCuts* plot_cuts_ = nullptr;
  std::FILE* out_;
  std::FILE* err_;
  MessageLog log_;
};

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
  results.diameter_mm = start.setup.mapping.diameter_mm;
  results.solved = start.setup.mapping.solve;
  int error_number = 0;
  if (options.bom && !start.stopped) head.out.insert(0, kUtf8ByteOrderMark);
  const TableSetup& setup = start.setup;
  Merger merger(results, setup.plot_cuts.get(), out, err);
  const ReadingContext context = reading_context(setup.mapping);
  if (!merger.merge(head, context, error_number) && !results.gave_up) {
    return {RunTableEnd::kWriteFailed, error_number};
  }
  if (start.stopped) return {};

  PipelineEnd end = PipelineEnd::kInputDone;
  if (!results.gave_up) {
    end = run_pipeline<BlockOutput>(
        reader, plan.pipeline,
        [&setup](const BlockView& block, BlockOutput& output) {
          process_block(setup, block.text, block.first_line, output);
          output.flush = block.waited;
        },
        [&](const BlockOutput& output) { return merger.merge(output, context, error_number); });
  }
  if (end == PipelineEnd::kStopped && !results.gave_up) {
    return {RunTableEnd::kWriteFailed, error_number};
  }
  if (reader.error() != 0 && !results.gave_up) return {RunTableEnd::kReadFailed, reader.error()};
  // The rest of the start, from a pipe that waited before it was all in.
  if (reader.refused()) {
    results.stopped = true;
    int ignored = 0;
    emit(err, "korvin-table: " + check.refusal() + "\n", ignored);
    return {};
  }
  merger.finish(context);
  if (results.gave_up) return {};

  std::string tail;
  if (options.summary) write_summary(results.totals, setup.style, tail);
  if (!emit(out, tail, error_number) || std::fflush(out) != 0) {
    if (error_number == 0) error_number = errno;
    return {RunTableEnd::kWriteFailed, error_number};
  }
  return {};
}

}  // namespace korvin
