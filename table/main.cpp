// korvin-table: the discharge-coefficient equations over a CSV file.

#include <fcntl.h>
#include <sys/stat.h>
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
#include "table/plot/plot_target.h"
#include "table/plot/residual_picture.h"
#include "table/read/compressed_input.h"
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
int draw_plot(const TableResults& results, const TableOptions& options, const PlotTarget& target,
              const char* input_name) {
  if (!any_plot_point(results.plot_points)) {
    std::fprintf(stderr, "%s: no row has %s: %s was not written\n", kProgram,
                 results.solved ? "a difference (a solution of the base equation and another)"
                                : "a residual (a measured Cd and a Cd of an equation)",
                 target.path.c_str());
    return kExitRejectedRows;
  }
  ResidualPictureRequest request;
  request.title = std::string(results.solved ? "Differences of " : "Residuals of ") + input_name;
  if (results.solved) {
    request.y_title =
        std::string("Difference from ") + kEquations[options.base].plot_label + " (%)";
    request.band_label = "ISO uncertainty of the flow (\xC2\xB1U)";
  }
  request.x_axis = options.plot_x;
  if (options.plot_x == PlotAxis::kDiameter)
    request.x_title =
        results.diameter_mm ? "Pipe inside diameter (mm)" : "Pipe inside diameter (in)";
  request.group_title = options.plot_by;
  for (const EquationDescriptor& e : kEquations) request.labels.push_back(e.plot_label);
  request.band_panel = kIso2003;
  std::string error;
  const bool written = write_plot(target, residual_picture(results.plot_points, request), error);
  release_plot_fonts();
  if (!written) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kExitTrouble;
  }
  return 0;
}

// The first bytes of fd, up to the longest magic number of a compression;
// false, with errno, when the read fails.
bool read_magic(int fd, std::string& start) {
  char buf[kCompressionMagicLength];
  std::size_t got = 0;
  while (got < sizeof buf) {
    const ssize_t n = read(fd, buf + got, sizeof buf - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  start.assign(buf, got);
  return true;
}

// A block of output is 256 KiB or more: into a pipe of the default 64 KiB
// the writer waits on the reader for every quarter of it, and the workers
// for the writer. 1 MiB, the most an unprivileged process may ask, takes a
// block at once. Anything but a pipe, a pipe already as large, or a system
// that refuses is left as it is.
void widen_output_pipe(int fd) {
#if defined(F_SETPIPE_SZ) && defined(F_GETPIPE_SZ)
  constexpr int kPipeSize = 1 << 20;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  if (fcntl(fd, F_GETPIPE_SZ) < kPipeSize) fcntl(fd, F_SETPIPE_SZ, kPipeSize);
#else
  (void)fd;
#endif
}

int evaluate(TableOptions options, const char* path) {
  const bool from_stdin = path == nullptr || std::string_view(path) == "-";
  const char* name = from_stdin ? "standard input" : path;
  const int in = from_stdin ? STDIN_FILENO : open(path, O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", kProgram, name, std::strerror(errno));
    return kExitTrouble;
  }
  // The plot's target is known good before any row is read or written.
  PlotTarget target;
  std::string target_error;
  if (!options.plot_path.empty() &&
      !check_plot_target(options.plot_path, in, target, target_error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, target_error.c_str());
    if (!from_stdin) close(in);
    return kExitTrouble;
  }
  std::string start;
  if (!read_magic(in, start)) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", kProgram, name, std::strerror(errno));
    return kExitTrouble;
  }
  const Compression compression = detect_compression(start);
  if (compression != Compression::kNone && compression != Compression::kGzip) {
    std::fprintf(stderr, "%s: %s\n", kProgram, compression_refusal(compression).c_str());
    return kExitTrouble;
  }
  if (!from_stdin) options.input_name = path;
  widen_output_pipe(STDOUT_FILENO);
  TableResults results;
  RunTableOutcome outcome;
  std::string gzip_error;
  if (compression == Compression::kGzip) {
    GzipInput gzip(in, std::move(start));
    outcome = run_table(options, gzip.read_fd(), {}, stdout, stderr, results);
    // After a run that read to the end; one that stopped early leaves it
    // to the destructor.
    if (outcome.end == RunTableEnd::kDone && !results.stopped && !results.gave_up) {
      gzip_error = gzip.finish();
    }
  } else {
    outcome = run_table(options, in, std::move(start), stdout, stderr, results);
  }
  if (!from_stdin) close(in);
  if (!gzip_error.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, name, gzip_error.c_str());
    close_standard_output();
    return kExitTrouble;
  }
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
  if (results.stopped || results.nothing_read()) return kExitTrouble;
  if (!options.plot_path.empty()) {
    const int plotted = draw_plot(results, options, target, from_stdin ? name : base_name(path));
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
