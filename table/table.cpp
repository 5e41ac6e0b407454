// The streaming of korvin-table: input in chunks of any size cut into lines,
// each line read, evaluated and written or added to the summary.

#include "table/table.h"

#include <cstring>
#include <string>

#include "table/row_text.h"

namespace {

void report(TableRun& run, std::string& err, std::string_view what) {
  run.any_rejected = true;
  err += "korvin-table: line ";
  err += std::to_string(run.line_number);
  err += ": ";
  err += what;
  err += '\n';
}

void process_line(TableRun& run, std::string_view line, std::string& out, std::string& err) {
  ++run.line_number;
  if (run.line_too_long || line.size() > kMaxLineLength) {
    run.line_too_long = false;
    run.content_seen = true;
    report(run, err, "line is longer than " + std::to_string(kMaxLineLength) + " characters");
    return;
  }
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (run.line_number == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    line.remove_prefix(kByteOrderMark.size());
  }
  TableRow row;
  std::string error;
  FieldText text[kFieldCount];
  const LineKind kind =
      read_row_fields(line, !run.content_seen, run.diameter_in_mm, row, error, text);
  if (kind == LineKind::kSkipped) return;
  run.content_seen = true;
  if (kind == LineKind::kBad) report(run, err, error);
  if (kind != LineKind::kData) return;
  RowResult result = evaluate_row(row);
  if (run.inside_limits) keep_inside_limits(result);
  if (run.summary) {
    add_to_summary(run.totals, row, result);
  } else {
    write_row_fields(row, result, text, out);
  }
}

void append_partial(TableRun& run, std::string_view piece) {
  if (run.line_too_long) return;
  if (run.partial_line.size() + piece.size() > kMaxLineLength) {
    run.line_too_long = true;
    run.partial_line.clear();
    return;
  }
  run.partial_line.append(piece);
}

}  // namespace

void table_begin(TableRun& run, std::string& out) {
  if (run.summary) return;
  if (!run.diameter_in_mm) {
    out += kTableHeader;
    return;
  }
  constexpr std::string_view kFirstColumns = "beta,diameter";
  static_assert(kTableHeader.starts_with(kFirstColumns));
  out += "beta,";
  out += kDiameterMmColumn;
  out += kTableHeader.substr(kFirstColumns.size());
}

void table_feed(TableRun& run, std::string_view chunk, std::string& out, std::string& err) {
  while (!chunk.empty()) {
    const void* nl = std::memchr(chunk.data(), '\n', chunk.size());
    if (nl == nullptr) {
      append_partial(run, chunk);
      return;
    }
    const std::size_t length = static_cast<const char*>(nl) - chunk.data();
    const std::string_view piece = chunk.substr(0, length);
    if (run.partial_line.empty() && !run.line_too_long) {
      process_line(run, piece, out, err);
    } else {
      append_partial(run, piece);
      process_line(run, run.partial_line, out, err);
      run.partial_line.clear();
    }
    chunk.remove_prefix(length + 1);
  }
}

void table_end(TableRun& run, std::string& out, std::string& err) {
  if (!run.partial_line.empty() || run.line_too_long) {
    process_line(run, run.partial_line, out, err);
    run.partial_line.clear();
  }
  if (run.summary) write_summary(run.totals, out);
}
