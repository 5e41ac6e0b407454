// The stream of lines of korvin-table: the start of the input checked, lines
// cut at LF, CRLF and a lone CR, each read, evaluated and written or added to
// the summary.

#include "table/table.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "table/limits.h"

namespace {

// Rejects one line and lets the run go on. The message takes the current line_number, so
// process_line counts the line before it calls here.
void report(TableRun& run, std::string& err, std::string_view what) {
  run.any_rejected = true;
  err += "korvin-table: line ";
  err += std::to_string(run.line_number);
  err += ": ";
  err += what;
  err += '\n';
}

// Refuses the whole input: once stopped is set, feed_lines leaves its loop with the rest of the
// chunk unread, and later calls of table_feed and table_end do nothing.
void stop(TableRun& run, std::string& err, std::string_view what) {
  run.stopped = true;
  err += "korvin-table: ";
  err += what;
  err += '\n';
}

// Runs at most once, as its callers test layout_decided first. It fixes the output columns and
// puts the header line ahead of any row.
void decide_layout(TableRun& run, std::string& out) {
  run.layout_decided = true;
  run.names = output_names(run.layout);
  if (!run.summary) write_header_line(run.layout.format, run.names, out);
}

void process_line(TableRun& run, std::string_view line, std::string& out, std::string& err) {
  ++run.line_number;
  if (run.line_too_long || line.size() > kMaxLineLength) {
    run.line_too_long = false;
    // An overlong line is not searched for column names. If it comes before the layout is settled,
    // the layout stays as it stands, and a header after it is read as a row.
    if (!run.layout_decided) decide_layout(run, out);
    report(run, err, "line is longer than " + std::to_string(kMaxLineLength) + " characters");
    return;
  }
  TableRow row;
  std::string error;
  LineKind kind;
  if (run.layout_decided) {
    kind = read_row(line, run.layout, row, run.fields, error);
  } else {
    kind = read_first_line(line, run.layout, row, run.fields, error);
    if (kind == LineKind::kBadHeader) {
      stop(run, err, "line " + std::to_string(run.line_number) + ": " + error);
      return;
    }
    // Skipped lines leave the choice open, so comments may stand above the header. A bad first row
    // settles it too, so the header line is written even though that row is rejected.
    if (kind != LineKind::kSkipped) decide_layout(run, out);
  }
  if (kind == LineKind::kBad) report(run, err, error);
  if (kind != LineKind::kData) return;
  RowResult result = evaluate_row(row);
  // Done before the plot and the totals, so that both see the same residuals as the written rows.
  if (run.inside_limits) keep_inside_limits(result);
  if (run.plot && row.has_measured) {
    for (int e = 0; e < kAllEquations; ++e) {
      double residual;
      if (residual_of(result, e, residual)) {
        korvin::PlotValue value{row.reynolds_double, residual};
        value.inside_limits = inside_limits(result.failed_limits, e);
        if (e == kIso2003 && result.has_uncertainty_iso2003) {
          value.uncertainty = result.uncertainty_iso2003;
        }
        add_plot_point(run.plot_points, e, run.line_number, value);
      }
    }
  }
  if (run.summary) {
    add_to_summary(run.totals, row, result);
  } else {
    row_cells(run.layout, row, result, run.fields, run.cells);
    write_record(run.layout.format, run.names, run.cells.data(), out);
  }
}

void append_partial(TableRun& run, std::string_view piece) {
  if (run.line_too_long) return;
  // Tested before the append, so partial_line never outgrows the limit: 65000 held and 600 more
  // make 65600, over 65536, and only the flag is kept for process_line to report.
  if (run.partial_line.size() + piece.size() > kMaxLineLength) {
    run.line_too_long = true;
    run.partial_line.clear();
    return;
  }
  run.partial_line.append(piece);
}

void take_line(TableRun& run, std::string_view piece, std::string& out, std::string& err) {
  // A line that lies whole in the chunk is read in place, without a copy. The flag is tested as
  // well because an overlong line leaves partial_line empty.
  if (run.partial_line.empty() && !run.line_too_long) {
    process_line(run, piece, out, err);
  } else {
    append_partial(run, piece);
    process_line(run, run.partial_line, out, err);
    run.partial_line.clear();
  }
}

// Cuts the text into lines at LF, CRLF and a lone CR. A CR that ends a chunk
// ends its line at once; a LF that then starts the next chunk belongs to it.
void feed_lines(TableRun& run, std::string_view chunk, std::string& out, std::string& err) {
  // An empty chunk keeps the flag, so "a\r", "" and "\nb" give no blank line between a and b.
  if (run.after_cr && !chunk.empty()) {
    if (chunk.front() == '\n') chunk.remove_prefix(1);
    run.after_cr = false;
  }
  while (!chunk.empty() && !run.stopped) {
    const void* lf = std::memchr(chunk.data(), '\n', chunk.size());
    const std::size_t lf_at =
        lf == nullptr ? chunk.size()
                      : static_cast<std::size_t>(static_cast<const char*>(lf) - chunk.data());
    const void* cr = std::memchr(chunk.data(), '\r', lf_at);
    std::size_t end = lf_at;
    std::size_t line_end_length = 1;
    if (cr != nullptr) {
      end = static_cast<std::size_t>(static_cast<const char*>(cr) - chunk.data());
      if (end + 1 == chunk.size()) {
        run.after_cr = true;
      } else if (chunk[end + 1] == '\n') {
        line_end_length = 2;
      }
    } else if (lf == nullptr) {
      append_partial(run, chunk);
      return;
    }
    take_line(run, chunk.substr(0, end), out, err);
    chunk.remove_prefix(end + line_end_length);
  }
}

// Checks the start of the input once it is long enough (or whole), then
// reads it as any other text.
void check_start(TableRun& run, bool whole, std::string& out, std::string& err) {
  std::size_t skip = 0;
  std::string error;
  run.input_checked = true;
  if (!check_input_start(run.input_start, whole, skip, error)) {
    stop(run, err, error);
    return;
  }
  const std::string start = std::move(run.input_start);
  run.input_start.clear();
  feed_lines(run, std::string_view(start).substr(skip), out, err);
}

}  // namespace

void table_begin(TableRun& run, std::string&) {
  run.layout_decided = false;
  run.input_checked = false;
}

void table_feed(TableRun& run, std::string_view chunk, std::string& out, std::string& err) {
  if (run.stopped) return;
  if (!run.input_checked) {
    // Until the check has run, input_start is shorter than input_check_length, so the difference
    // cannot wrap. With a length of 8 and 5 held, a chunk of 10 gives 3, and the other 7 go to
    // feed_lines.
    const std::size_t take =
        std::min(chunk.size(), run.input_check_length - run.input_start.size());
    run.input_start.append(chunk.substr(0, take));
    chunk.remove_prefix(take);
    if (run.input_start.size() < run.input_check_length) return;
    check_start(run, false, out, err);
  }
  if (!run.stopped) feed_lines(run, chunk, out, err);
}

void table_end(TableRun& run, std::string& out, std::string& err) {
  // Input shorter than the check length is still held back here, so its lines are first read now.
  if (!run.stopped && !run.input_checked) check_start(run, true, out, err);
  if (run.stopped) return;
  if (!run.partial_line.empty() || run.line_too_long) {
    process_line(run, run.partial_line, out, err);
    run.partial_line.clear();
  }
  // The last line may itself have been a header that cannot be used.
  if (run.stopped) return;
  if (!run.layout_decided) decide_layout(run, out);
  if (run.summary) write_summary(run.totals, run.layout.format, out);
}
