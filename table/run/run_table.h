#pragma once
// korvin-table's whole run: BlockReader cuts the input into blocks of whole
// lines; the start of the input (input_start.h) is read on the calling
// thread, then every later block is processed (process_block.h) on
// options.jobs workers and written in input order. Rows, messages, the
// summary and the results are the same for every number of jobs. Messages
// about rejected lines are bounded (message_log.h); when the first rows are
// all rejected for one fault the run gives up (early_stop.h) with a hint.

#include <cstdio>
#include <string>

#include "table/plot/plot_sample.h"
#include "table/read/early_stop.h"
#include "table/run/pipeline.h"
#include "table/run/table_options.h"
#include "table/write/summary.h"

namespace korvin {

enum class RunTableEnd { kDone, kReadFailed, kWriteFailed };

struct RunTableOutcome {
  RunTableEnd end = RunTableEnd::kDone;
  int error_number = 0;  // errno of the failed read or write
};

// What the whole input gave, after kDone.
struct TableResults {
  bool any_rejected = false;
  bool stopped = false;  // the input was refused as a whole: nothing more was read
  Summary totals;
  PlotSample plot_points;
  RejectionWatch watch;
  // The first kEarlyStopRows rows were all rejected for one fault: the run
  // stopped there, and said why.
  bool gave_up = false;
  // Rows there were, and every one was rejected (the run has said so).
  bool nothing_read() const { return gave_up || watch.all_rejected(); }
  bool diameter_mm = false;  // the input's diameter column was in millimetres
  bool solved = false;       // the rows were solved for a quantity: the plot shows differences
};

// Blocks smaller than this cost more in hand-overs than they save in memory.
inline constexpr std::size_t kMinBlockSize = std::size_t{64} << 10;

// The blocks (at most options.block_size, smaller for many jobs) and how many
// workers with how many blocks each keep the blocks in flight with their
// output within kMaxBytesInFlight: a worker more than there are blocks would
// only wait. The output does not depend on them.
struct RunPlan {
  std::size_t block_size = kTableBlockSize;
  PipelineOptions pipeline;
};
RunPlan plan_run(const TableOptions& options);

// Reads already_read (bytes the caller took from fd first) and then fd to its
// end; rows and the summary go to out, messages to err. A write error stops
// the run at once.
RunTableOutcome run_table(const TableOptions& options, int fd, std::string already_read,
                          std::FILE* out, std::FILE* err, TableResults& results);

}  // namespace korvin
