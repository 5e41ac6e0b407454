// korvin-table: the discharge-coefficient equations over a CSV file.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/program_text.h"
#include "table/evaluate/equations.h"
#include "table/options.h"
#include "table/plot/plot.h"
#include "table/run/run_table.h"

namespace korvin {
namespace {

constexpr int kExitRejectedRows = 1;
constexpr const char* kProgram = "korvin-table";

const char* base_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr && slash[1] != '\0' ? slash + 1 : path;
}

// Draws the sampled residuals; the exit status that the plot asks for, or 0.
int draw_plot(const TableResults& results, const std::string& plot_path, const char* input_name) {
  std::vector<PlotSeries> series;
  bool any = false;
  for (const EquationDescriptor& e : kEquations) {
    PlotSeries s{e.plot_label, {}};
    for (const auto& [reynolds, residual] : plot_points(results.plot_points, e.index)) {
      s.points.push_back({reynolds, residual});
    }
    any = any || !s.points.empty();
    series.push_back(std::move(s));
  }
  if (!any) {
    std::fprintf(stderr,
                 "%s: no row has a residual (a measured Cd and a Cd of an equation): "
                 "%s was not written\n",
                 kProgram, plot_path.c_str());
    return kExitRejectedRows;
  }
  const std::string title = std::string("Residuals of ") + input_name;
  std::string error;
  const bool written = write_residual_plot(plot_path, title, series, error);
  release_plot_fonts();
  if (!written) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kExitTrouble;
  }
  return 0;
}

int evaluate(const TableOptions& options, const char* path) {
  const bool from_stdin = path == nullptr || std::string_view(path) == "-";
  const char* name = from_stdin ? "standard input" : path;
  const int in = from_stdin ? STDIN_FILENO : open(path, O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", kProgram, name, std::strerror(errno));
    return kExitTrouble;
  }
  TableResults results;
  const RunTableOutcome outcome = run_table(options, in, {}, stdout, stderr, results);
  if (!from_stdin) close(in);
  switch (outcome.end) {
    case RunTableEnd::kDone:
      break;
    case RunTableEnd::kReadFailed:
      std::fprintf(stderr, "%s: cannot read %s: %s\n", kProgram, name,
                   std::strerror(outcome.error_number));
      return kExitTrouble;
    case RunTableEnd::kWriteFailed:
      return cannot_write(kProgram, outcome.error_number);
  }
  if (const int error = close_standard_output(); error != 0) return cannot_write(kProgram, error);
  if (results.stopped) return kExitTrouble;
  if (!options.plot_path.empty()) {
    const int plotted = draw_plot(results, options.plot_path, from_stdin ? name : base_name(path));
    if (plotted != 0) return plotted;
  }
  return results.any_rejected ? kExitRejectedRows : 0;
}

}  // namespace
}  // namespace korvin

int main(int argc, char** argv) {
  using korvin::CommandLine;
  static char program[] = "korvin-table";
  korvin::name_the_program(argc, argv, program);
  const CommandLine line = korvin::parse_command_line(argc, argv);
  switch (line.action) {
    case CommandLine::Action::kHelp:
      return korvin::print_and_exit(program, korvin::usage_text());
    case CommandLine::Action::kVersion:
      return korvin::print_and_exit(program, korvin::version_text(program, KORVIN_VERSION));
    case CommandLine::Action::kUsageError:
      return korvin::usage_error(program, line.error);
    case CommandLine::Action::kRun:
      break;
  }
  return korvin::evaluate(line.options, line.file);
}
