#include "table/run_table.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "table/pipeline.h"

namespace {

struct BlockOutput {
  std::string out;
  std::string err;
  Summary totals;
  korvin::PlotSample plot_points;
  bool any_rejected = false;
};

// Whole lines into table_feed; a last line without line end gets one, so that
// every line the reader counted is a line here too.
void feed_lines(TableRun& run, std::string_view text, std::string& out, std::string& err) {
  table_feed(run, text, out, err);
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
    table_feed(run, "\n", out, err);
  }
}

bool emit(std::FILE* f, const std::string& text, int& error_number) {
  if (text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size()) return true;
  error_number = errno;
  return false;
}

// Feeds the lines of the first blocks until the layout is decided (the start
// of the input checked and the first content line read, a header or a row),
// and gives the rest back to the reader.
void read_to_first_content(TableRun& run, BlockReader& reader, std::string& out, std::string& err) {
  std::string text;
  long long first_line;
  while (!run.layout_decided && !run.stopped && reader.next(text, first_line)) {
    std::size_t pos = 0;
    while (pos < text.size() && !run.layout_decided && !run.stopped) {
      const std::size_t next = find_line_end(text, pos).next;
      feed_lines(run, std::string_view(text).substr(pos, next - pos), out, err);
      pos = next;
    }
    if (pos < text.size()) reader.put_back(std::string_view(text).substr(pos), run.line_number + 1);
  }
}

}  // namespace

RunTableOutcome run_table(TableRun& run, int fd, std::string already_read, std::FILE* out,
                          std::FILE* err, const RunTableOptions& options) {
  RunTableOutcome outcome;
  BlockReader reader(fd, std::move(already_read), 1, {options.block_size, kMaxLineLength});
  std::string head_out, head_err;
  table_begin(run, head_out);
  read_to_first_content(run, reader, head_out, head_err);
  if (reader.error() != 0) return {RunTableEnd::kReadFailed, reader.error()};
  int ignored = 0;
  emit(err, head_err, ignored);
  if (!emit(out, head_out, outcome.error_number)) {
    return {RunTableEnd::kWriteFailed, outcome.error_number};
  }
  if (run.stopped) return outcome;

  // Every block starts from the state after the first content line (a header
  // decides how later lines read) with statistics of its own.
  TableRun after_head = run;
  after_head.totals = {};
  after_head.plot_points = {};
  after_head.any_rejected = false;
  after_head.after_cr = false;
  const PipelineEnd end = run_pipeline<BlockOutput>(
      reader, {options.jobs},
      [&after_head](const BlockView& block, BlockOutput& result) {
        TableRun part = after_head;
        part.line_number = block.first_line - 1;
        result.out.clear();
        result.err.clear();
        feed_lines(part, block.text, result.out, result.err);
        result.totals = part.totals;
        result.plot_points = std::move(part.plot_points);
        result.any_rejected = part.any_rejected;
      },
      [&](const BlockOutput& result) {
        emit(err, result.err, ignored);
        merge_summary(run.totals, result.totals);
        merge_plot_sample(run.plot_points, result.plot_points);
        run.any_rejected = run.any_rejected || result.any_rejected;
        return emit(out, result.out, outcome.error_number);
      });
  if (end == PipelineEnd::kStopped) return {RunTableEnd::kWriteFailed, outcome.error_number};
  if (reader.error() != 0) return {RunTableEnd::kReadFailed, reader.error()};

  std::string tail_out, tail_err;
  table_end(run, tail_out, tail_err);
  emit(err, tail_err, ignored);
  if (!emit(out, tail_out, outcome.error_number) || std::fflush(out) != 0) {
    if (outcome.error_number == 0) outcome.error_number = errno;
    return {RunTableEnd::kWriteFailed, outcome.error_number};
  }
  return outcome;
}
