#pragma once
// korvin-table's whole run over the block pipeline: the lines up to the first
// content line (a header or the first row) on the calling thread, then every
// later block on `jobs` workers, written in input order. Rows, messages, the
// summary and the exit state are the same for every number of jobs.

#include <cstddef>
#include <cstdio>
#include <string>

#include "table/table.h"

inline constexpr std::size_t kTableBlockSize = std::size_t{1} << 18;

struct RunTableOptions {
  int jobs = 1;
  std::size_t block_size = kTableBlockSize;
};

enum class RunTableEnd { kDone, kReadFailed, kWriteFailed };

struct RunTableOutcome {
  RunTableEnd end = RunTableEnd::kDone;
  int error_number = 0;  // errno of the failed read or write
};

// Reads already_read (bytes the caller took from fd first, e.g. to check the
// encoding) and then fd to its end with run's options (run.summary); rows and
// the summary go to out, messages to err. After kDone, run.any_rejected and
// run.totals hold the whole input's. A write error stops the run at once.
RunTableOutcome run_table(TableRun& run, int fd, std::string already_read, std::FILE* out,
                          std::FILE* err, const RunTableOptions& options);
