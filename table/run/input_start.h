#pragma once
// The start of korvin-table's input, read once from the first blocks before
// any worker starts: the first kInputCheckLength bytes (or the whole input)
// checked for text, a byte-order mark dropped, and the lines up to the first
// one that is not blank or a comment read: a header decides the column
// mapping, any other line leaves it positional and is a row (or a rejected
// line) of its own. What follows that line goes back to the reader. The
// start also decides how every line is read: JSON Lines or delimited text,
// its separator (--delimiter, Excel's "sep=" first line, or sniffed) and
// whether numbers have a decimal comma.
//   "# run 7\nbeta,d,re\n0.35,4,2e5\n" -> mapping from the header; the reader
//   goes on at line 3
//   "\xFF\xFE..." -> stopped: "korvin-table: the input is UTF-16 text; ..."

#include <string>
#include <string_view>

#include "table/run/block_reader.h"
#include "table/run/process_block.h"
#include "table/run/table_options.h"

namespace korvin {

// The check of the start of the input, as the reader hands it on
// (BlockReader::watch_start); after a refusal, refusal says why.
class StartCheck {
 public:
  bool operator()(std::string_view start, bool whole);
  const std::string& refusal() const { return refusal_; }

 private:
  std::string refusal_;
};

struct InputStart {
  TableSetup setup;
  // The input was refused as a whole (not text, or a header that cannot be
  // used): head.err says why, nothing more is to be read.
  bool stopped = false;
};

// reader's start is watched by check. head gets what the start writes: the
// header line of the records once the mapping is decided, the first row, the
// messages of the lines read. A read error ends the start as the end of the
// input does: see reader.error().
InputStart read_input_start(BlockReader& reader, const StartCheck& check,
                            const TableOptions& options, BlockOutput& head);

}  // namespace korvin
