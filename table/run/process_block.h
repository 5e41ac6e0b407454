#pragma once
// The work of korvin-table on a block of whole lines after the start of the
// input: each line read with the decided column mapping, evaluated, and
// written as a record or added to the summary. A block's output depends only
// on the setup, its lines and the number of its first line (its plot sample
// may leave out points that the blocks merged before it have outdone), so the
// blocks of an input may be processed on any thread and merged in order.
//   "0.35,4.00001,200000\n0.5x,2,1e4\n" from line 7
//     -> out "0.35,4.00001,200000,,0.5998782,...\n"
//        messages "korvin-table: line 8: beta \"0.5x\" is not a number\n"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table/evaluate/limits.h"
#include "table/plot/plot_sample.h"
#include "table/read/column_mapping.h"
#include "table/read/early_stop.h"
#include "table/read/fields.h"
#include "table/read/message_log.h"
#include "table/read/read_row.h"
#include "table/run/table_options.h"
#include "table/write/record_format.h"
#include "table/write/summary.h"

namespace korvin {

// Longer lines are rejected unread, so that memory stays bounded.
inline constexpr std::size_t kMaxLineLength = 65536;

// What the blocks in flight may hold in all, input and output, whatever the
// number of jobs.
inline constexpr std::size_t kMaxBytesInFlight = std::size_t{64} << 20;

// The same for every block of a run: the options and the layout that the
// start of the input decided.
struct TableSetup {
  TableOptions options;
  ColumnMapping mapping;
  std::vector<std::string> names;  // of the output columns
  RecordStyle style;
  RecordLayout layout;                       // of style and names
  std::size_t plot_group_field = kNoColumn;  // the field of the --plot-by column
  // With --plot, the cuts of the sample merged so far (the merger writes
  // them, the blocks read them).
  std::shared_ptr<SharedPlotCuts> plot_cuts;
  FailedLimits plot_limits[kAllEquations] = {};  // each equation's limits, as a mask
};

// The setup of a run whose start decided on mapping.
TableSetup make_setup(const TableOptions& options, const ColumnMapping& mapping);

// Finds the field of the --plot-by column among the carried columns of the
// setup's mapping (names in any case); false, with error saying why, when
// there is none of that name. True without --plot-by, or without a plot.
bool find_plot_group_field(TableSetup& setup, std::string& error);

// What a block gives, and the buffers it reuses from block to block.
struct BlockOutput {
  std::string out;       // records
  std::string err;       // notices that are not about one line
  MessagePart messages;  // "korvin-table: line N: <what is wrong>" per rejected line
  RejectionWatch watch;
  // With --summary, the figures of its rows in order: the writer adds them
  // one by one, so that the summary does not depend on where blocks were cut.
  std::vector<SummaryValues> summary_values;
  PlotSample plot_points;
  bool any_rejected = false;
  bool flush = false;  // the input waits: write out what is done
  FieldList fields;
  std::vector<OutputCell> cells;
};

// Empties output and fills it from whole_lines, whose first line has the
// number first_line_number; a last line without line end is a line too.
void process_block(const TableSetup& setup, std::string_view whole_lines,
                   long long first_line_number, BlockOutput& output);

// The parts of a line's processing that the start of the input shares: a
// line rejected with its number, and a row read that is evaluated and taken.
void reject_line(long long line_number, const RowFault& fault, std::string_view what,
                 BlockOutput& output);
void take_row(const TableSetup& setup, const TableRow& row, long long line_number,
              BlockOutput& output);

// The message of a line over kMaxLineLength.
std::string overlong_line_error();

}  // namespace korvin
