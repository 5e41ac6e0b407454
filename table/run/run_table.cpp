#include "table/run/run_table.h"

#include <cerrno>
#include <string>
#include <utility>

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
  Merger(TableResults& results, std::FILE* out, std::FILE* err)
      : results_(results), out_(out), err_(err) {}

  // A block's output into the results and the streams; false when out fails
  // or the run gives up.
  bool merge(const BlockOutput& block, const ReadingContext& context, int& error_number) {
    std::string messages = block.err;
    log_.take(block.messages, messages);
    merge_summary(results_.totals, block.totals);
    merge_plot_sample(results_.plot_points, block.plot_points);
    results_.any_rejected = results_.any_rejected || block.any_rejected;
    results_.watch.merge(block.watch);
    if (results_.watch.stop_now()) {
      results_.gave_up = true;
      messages += give_up_text(results_, context);
    }
    int ignored = 0;
    emit(err_, messages, ignored);
    if (results_.gave_up) return false;
    return emit(out_, block.out, error_number);
  }

  // The counts of the messages held back, and why nothing was read. After
  // an early stop the counts would depend on how far the blocks had been
  // read: its own message says all there is.
  void finish(const ReadingContext& context) {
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
  std::FILE* out_;
  std::FILE* err_;
  MessageLog log_;
};

}  // namespace

RunTableOutcome run_table(const TableOptions& options, int fd, std::string already_read,
                          std::FILE* out, std::FILE* err, TableResults& results) {
  results = {};
  BlockReader reader(fd, std::move(already_read), 1, {options.block_size, kMaxLineLength});
  BlockOutput head;
  const InputStart start = read_input_start(reader, options, head);
  if (reader.error() != 0) return {RunTableEnd::kReadFailed, reader.error()};
  results.stopped = start.stopped;
  results.diameter_mm = start.setup.mapping.diameter_mm;
  int error_number = 0;
  if (options.bom && !start.stopped) head.out.insert(0, kUtf8ByteOrderMark);
  Merger merger(results, out, err);
  const TableSetup& setup = start.setup;
  const ReadingContext context = reading_context(setup.mapping);
  if (!merger.merge(head, context, error_number) && !results.gave_up) {
    return {RunTableEnd::kWriteFailed, error_number};
  }
  if (start.stopped) return {};

  PipelineEnd end = PipelineEnd::kInputDone;
  if (!results.gave_up) {
    end = run_pipeline<BlockOutput>(
        reader, {options.jobs},
        [&setup](const BlockView& block, BlockOutput& output) {
          process_block(setup, block.text, block.first_line, output);
        },
        [&](const BlockOutput& output) { return merger.merge(output, context, error_number); });
  }
  if (end == PipelineEnd::kStopped && !results.gave_up) {
    return {RunTableEnd::kWriteFailed, error_number};
  }
  if (reader.error() != 0 && !results.gave_up) return {RunTableEnd::kReadFailed, reader.error()};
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
