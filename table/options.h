#pragma once
// korvin-table's command line: every option one entry of one table (its
// name, its argument, its help text and how it sets a TableOptions value),
// parsed by getopt_long in the GNU way (options anywhere, abbreviations, --
// ends them), so that the options can be tested without the program.
//   korvin-table --units=mm -j 4 rows.csv -> run, diameter_mm, 4 jobs, file rows.csv
//   korvin-table --units=cm               -> usage error "unknown unit 'cm' (in or mm)"

#include <string>

#include "table/run/table_options.h"

namespace korvin {

// Each job keeps a few blocks of input and output in memory.
inline constexpr int kMaxJobs = 256;

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  TableOptions options;
  const char* file = nullptr;  // nullptr or "-": standard input
  // For kUsageError, what is wrong; empty when getopt has said it on
  // standard error already.
  std::string error;
};

// argv[0] names the program in getopt's messages. Jobs default to one per
// processor available, at most kMaxJobs.
CommandLine parse_command_line(int argc, char** argv);

// The text of --help.
std::string usage_text();

}  // namespace korvin
