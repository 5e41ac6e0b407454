#include "table/run/input_start.h"

#include <string>
#include <string_view>

#include "table/read/input_check.h"
#include "table/read/read_row.h"

namespace korvin {
namespace {

class StartReader {
 public:
  StartReader(const TableOptions& options, BlockOutput& head) : head_(head) {
    start_.setup.options = options;
    start_.setup.mapping.diameter_mm = options.diameter_mm;
  }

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
    const LineKind kind = read_first_line(line, start_.setup.mapping, row, head_.fields, error);
    if (kind == LineKind::kBadHeader) {
      stop("line " + std::to_string(line_number) + ": " + error);
      return;
    }
    if (kind == LineKind::kSkipped) return;
    decide();
    if (kind == LineKind::kBad) reject_line(line_number, error, head_);
    if (kind == LineKind::kData) take_row(start_.setup, row, line_number, head_);
  }

  // The records' header line once the columns are known.
  void decide() {
    decided_ = true;
    start_.setup = make_setup(start_.setup.options, start_.setup.mapping);
    if (!start_.setup.options.summary) {
      write_header_line(start_.setup.options.format, start_.setup.names, head_.out);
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
  const std::string_view first = reader.peek(kInputCheckLength, short_input);
  if (reader.refused()) {
    start.stop(check.refusal());
    return start.result();
  }
  const std::size_t skip = first.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0;
  std::string text;
  long long line_number = 1;
  bool ended = !reader.next(text, line_number);
  std::size_t pos = skip;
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
  if (!start.decided()) start.decide();
  return start.result();
}

}  // namespace korvin
