#include "table/run/input_start.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "table/read/decimal_comma.h"
#include "table/read/input_check.h"
#include "table/read/input_format.h"
#include "table/read/read_row.h"
#include "table/read/separator.h"
#include "table/write/output_columns.h"
#include "table/write/replaced_columns.h"

namespace korvin {
namespace {

class StartReader {
 public:
  StartReader(const TableOptions& options, BlockOutput& head) : head_(head) {
    start_.setup.options = options;
    start_.setup.mapping.diameter_mm = options.diameter_mm;
    start_.setup.mapping.taps = options.taps;
    start_.setup.mapping.expansibility = options.expansibility;
    start_.setup.mapping.choice = options.columns;
  }

  LineFormat& line_format() { return start_.setup.mapping.line; }

  bool decided() const { return decided_; }
  bool stopped() const { return start_.stopped; }

  void stop(std::string_view what) {
    start_.stopped = true;
    head_.err += "korvin-table: ";
    head_.err += what;
    head_.err += '\n';
  }

  // One line before the mapping is decided. A line over the limit may be
  // the header, and without it the columns are not known.
  void read_line(std::string_view line, long long line_number) {
    if (line.size() > kMaxLineLength) {
      stop("line " + std::to_string(line_number) + ": " + overlong_line_error() +
           ", where the header or the first row stands");
      return;
    }
    TableRow row;
    std::string error;
    RowFault fault;
    LineKind kind = read_first_line(line, start_.setup.mapping, row, head_.fields, error, &fault);
    if (kind == LineKind::kBadHeader) {
      stop("line " + std::to_string(line_number) + ": " + error);
      return;
    }
    if (kind == LineKind::kSkipped) return;
    decide();
    // A JSON Lines object is its own header and the first row too.
    if (kind == LineKind::kHeader && start_.setup.mapping.line.json_lines) {
      kind = read_row(line, start_.setup.mapping, row, head_.fields, error, &fault);
    }
    if (stopped()) return;
    if (kind == LineKind::kBad) reject_line(line_number, fault, error, head_);
    if (kind == LineKind::kData) take_row(start_.setup, row, line_number, head_);
  }

  // The records' header line once the columns are known; an input without a
  // content line has no column to look for.
  void decide(bool any_line = true) {
    decided_ = true;
    ColumnMapping& mapping = start_.setup.mapping;
    ColumnMapping computed = mapping;
    computed.carried.clear();
    computed.carried_names.clear();
    head_.err +=
        drop_replaced_columns(output_names(computed), mapping.carried, mapping.carried_names);
    start_.setup = make_setup(start_.setup.options, mapping);
    std::string error;
    if (any_line && !find_plot_group_field(start_.setup, error)) {
      stop(error);
      return;
    }
    if (!start_.setup.options.summary) {
      write_header_line(start_.setup.style, start_.setup.names, head_.out);
    }
  }

  InputStart result() { return std::move(start_); }

 private:
  BlockOutput& head_;
  InputStart start_;
  bool decided_ = false;
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace

bool StartCheck::operator()(std::string_view start, bool whole) {
  const InputCheck check = check_input_start(start, whole);
  if (check.text) return true;
  refusal_ = check.bad_byte == kNoBadByte
                 ? check.error
                 : not_utf8_error(1 + count_line_ends(start.substr(0, check.bad_byte)),
                                  static_cast<unsigned char>(start[check.bad_byte]));
  return false;
}

InputStart read_input_start(BlockReader& reader, const StartCheck& check,
                            const TableOptions& options, BlockOutput& head) {
  StartReader start(options, head);
  // The start is checked as soon as it is in, whether or not a line ends in
  // it: an endless stream of NUL bytes is refused at once. From a pipe that
  // waits, the start as far as it came; its rest as it comes.
  bool short_input = false;
  // As much as the separator is guessed from (the reader checks its first
  // kInputCheckLength bytes as they come).
  const std::string_view first =
      reader.peek(std::max(kInputCheckLength, kSeparatorSniffLength), short_input);
  if (reader.refused()) {
    start.stop(check.refusal());
    return start.result();
  }
  // The format and the separator from the start as it came.
  std::size_t pos = first.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0;
  long long skipped_lines = 0;
  const std::string_view content = first.substr(pos);
  LineFormat& format = start.line_format();
  const InputFormat input_format =
      decide_input_format(options.input_format, options.input_name, content);
  if (input_format == InputFormat::kJsonLines) {
    format.json_lines = true;
    format.decimal_comma = options.decimal_comma;
  } else {
    const SeparatorGuess guess =
        sniff_separator(content.substr(0, kSeparatorSniffLength),
                        short_input && content.size() <= kSeparatorSniffLength);
    char separator = input_format == InputFormat::kTsv ? '\t' : guess.separator;
    if (options.delimiter != 0) separator = options.delimiter;
    if (guess.from_sep_line) {
      pos += guess.sep_line_length;
      ++skipped_lines;
    }
    format.dialect = {separator, separator == '\t'};
    format.decimal_comma = reads_decimal_comma(separator, options.decimal_comma);
  }
  std::string text;
  long long line_number = 1;
  bool ended = !reader.next(text, line_number);
  line_number += skipped_lines;
  for (;;) {
    while (pos < text.size() && !start.decided() && !start.stopped()) {
      const LineSpan span = find_line_end(text, pos);
      start.read_line(std::string_view(text).substr(pos, span.content_end - pos), line_number);
      pos = span.next;
      ++line_number;
    }
    if (start.decided() || start.stopped() || ended) break;
    if (!reader.next(text, line_number)) {
      ended = true;
      break;
    }
    pos = 0;
  }
  if (reader.refused()) start.stop(check.refusal());
  if (start.stopped()) return start.result();
  if (pos < text.size()) reader.put_back(std::string_view(text).substr(pos), line_number);
  // An input without a content line still has the records' header line.
  if (!start.decided()) start.decide(false);
  return start.result();
}

}  // namespace korvin
