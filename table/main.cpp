// korvin-table: the three discharge-coefficient equations over a CSV file.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/pipeline.h"
#include "table/plot.h"
#include "table/run_table.h"
#include "table/table.h"

namespace {

constexpr int kExitRejectedRows = 1;
constexpr int kExitTrouble = 2;
// Each job keeps a few blocks of input and output in memory.
constexpr int kMaxJobs = 256;

constexpr std::string_view kUsage =
    "Usage: korvin-table [--summary] [--format csv|tsv|jsonl] [FILE]\n"
    "Evaluates the API 1990, API 1985 and ASME 1984 flange-tap orifice equations\n"
    "for every row of a CSV file, or of standard input when FILE is absent or -.\n"
    "\n"
    "Input rows:   beta,diameter,reynolds[,measured]   (diameter in inches), or\n"
    "              any order under a header naming them: beta|b, diameter|d|\n"
    "              diameter_in|diameter_mm, reynolds|re|re_d|r, measured|m|cd|\n"
    "              measured_cd (any case); other columns are carried to the output.\n"
    "              Fields may be quoted (RFC 4180); a missing measured Cd may be\n"
    "              empty, NA, N/A, NaN or null. UTF-8 or ASCII; LF, CRLF or CR.\n"
    "Output rows:  beta,diameter,reynolds,measured,cd_api1990,cd_api1985,cd_asme1984,\n"
    "              residual_api1990,residual_api1985,residual_asme1984,\n"
    "              status_api1990,status_api1985_asme1984[,carried columns]\n"
    "Residuals are ((M - Cd) * 100) / M in percent, M the measured Cd or, when a\n"
    "row has none, the API 1990 Cd. A rejected Cd (status above 100) and a residual\n"
    "that cannot be formed are empty fields.\n"
    "\n"
    "  --summary   write, instead of the rows, the count, mean, standard deviation,\n"
    "              minimum and maximum of each equation's residuals over the rows\n"
    "              that have a measured Cd\n"
    "  --format F  write the rows (or the summary) as csv (the default), tsv\n"
    "              (tabs; a tab, CR, LF or backslash in a field as \\t \\r \\n \\\\)\n"
    "              or jsonl (JSON Lines: one object per row, empty fields null)\n"
    "  --plot FILE.svg\n"
    "              also draw the residuals of the rows with a measured Cd against\n"
    "              the Reynolds number (at most 50,000 points per equation, an\n"
    "              even sample of the rows beyond that) as an SVG picture\n"
    "  -j, --jobs N\n"
    "              evaluate on N threads, 1 to 256 (default: one per processor\n"
    "              available); the output is the same for every N\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 when every row was read, 1 when some rows were rejected (each\n"
    "reported on standard error), 2 when the file cannot be read, is not UTF-8\n"
    "text, has a header that lacks beta, diameter or reynolds or names a column\n"
    "twice, the output cannot be written, or an option is unknown.\n";

int usage_error(const std::string& what) {
  std::fprintf(stderr, "korvin-table: %s\nTry 'korvin-table --help'.\n", what.c_str());
  return kExitTrouble;
}

// A whole number of jobs from 1 to kMaxJobs, digits only; 0 otherwise.
int parse_jobs(std::string_view text) {
  int n = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, n);
  const bool digits_only = !text.empty() && text.front() != '-';
  return ec == std::errc() && stop == end && digits_only && n >= 1 && n <= kMaxJobs ? n : 0;
}

const char* base_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr && slash[1] != '\0' ? slash + 1 : path;
}

// The legend of the plot, in the order of the equations.
constexpr const char* kPlotLabels[] = {"API 1990", "API 1985", "ASME 1984"};
static_assert(std::size(kPlotLabels) == kEquationCount);

// Draws the sampled residuals; the exit status that the plot asks for, or 0.
int draw_plot(const TableRun& run, const char* plot_path, const char* input_name) {
  std::vector<PlotSeries> series;
  bool any = false;
  for (int e = 0; e < kEquationCount; ++e) {
    PlotSeries s{kPlotLabels[e], {}};
    for (const auto& [reynolds, residual] : plot_points(run.plot_points, e)) {
      s.points.push_back({reynolds, residual});
    }
    any = any || !s.points.empty();
    series.push_back(std::move(s));
  }
  if (!any) {
    std::fprintf(stderr,
                 "korvin-table: no row has a residual (a measured Cd and a Cd of an equation): "
                 "%s was not written\n",
                 plot_path);
    return kExitRejectedRows;
  }
  const std::string title = std::string("Residuals of ") + input_name;
  std::string error;
  const bool written = write_residual_plot(plot_path, title, series, error);
  release_plot_fonts();
  if (!written) {
    std::fprintf(stderr, "korvin-table: %s\n", error.c_str());
    return kExitTrouble;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TableRun run;
  int jobs = std::min(available_processors(), kMaxJobs);
  const char* path = nullptr;
  const char* plot_path = nullptr;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && arg == "--summary") {
      run.summary = true;
    } else if (!options_done && (arg == "--format" || arg.starts_with("--format="))) {
      const char* name = arg == "--format" ? (i + 1 < argc ? argv[++i] : nullptr) : argv[i] + 9;
      if (name == nullptr) return usage_error("option '--format' needs csv, tsv or jsonl");
      if (!parse_output_format(name, run.layout.format)) {
        return usage_error("unknown format '" + std::string(name) + "' (csv, tsv or jsonl)");
      }
    } else if (!options_done && (arg == "--plot" || arg.starts_with("--plot="))) {
      plot_path = arg == "--plot" ? (i + 1 < argc ? argv[++i] : nullptr) : argv[i] + 7;
      if (plot_path == nullptr || *plot_path == '\0') {
        return usage_error("option '--plot' needs a file name");
      }
      run.plot = true;
    } else if (!options_done && (arg == "--jobs" || arg == "-j" || arg.starts_with("--jobs=") ||
                                 (arg.starts_with("-j") && arg.size() > 2))) {
      std::string_view value;
      if (arg == "--jobs" || arg == "-j") {
        if (i + 1 == argc) return usage_error("option '" + std::string(arg) + "' needs a number");
        value = argv[++i];
      } else {
        value = arg.substr(arg[1] == 'j' ? 2 : 7);
      }
      jobs = parse_jobs(value);
      if (jobs == 0) {
        return usage_error("the number of jobs must be a whole number from 1 to " +
                           std::to_string(kMaxJobs) + ", not '" + std::string(value) + "'");
      }
    } else if (!options_done && arg == "--help") {
      std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
      return 0;
    } else if (!options_done && arg == "--version") {
      std::printf("korvin-table %s\n", KORVIN_VERSION);
      return 0;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      return usage_error("unknown option '" + std::string(arg) + "'");
    } else if (path != nullptr) {
      return usage_error("more than one FILE given");
    } else {
      path = argv[i];
    }
  }

  const bool from_stdin = path == nullptr || std::string_view(path) == "-";
  const char* name = from_stdin ? "standard input" : path;
  const int in = from_stdin ? STDIN_FILENO : open(path, O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    std::fprintf(stderr, "korvin-table: cannot read %s: %s\n", name, std::strerror(errno));
    return kExitTrouble;
  }
  const RunTableOutcome outcome = run_table(run, in, {}, stdout, stderr, {jobs});
  if (!from_stdin) close(in);
  switch (outcome.end) {
    case RunTableEnd::kDone: {
      if (run.stopped) return kExitTrouble;
      const int plotted =
          run.plot ? draw_plot(run, plot_path, from_stdin ? name : base_name(path)) : 0;
      if (plotted != 0) return plotted;
      return run.any_rejected ? kExitRejectedRows : 0;
    }
    case RunTableEnd::kReadFailed:
      std::fprintf(stderr, "korvin-table: cannot read %s: %s\n", name,
                   std::strerror(outcome.error_number));
      return kExitTrouble;
    case RunTableEnd::kWriteFailed:
      std::fprintf(stderr, "korvin-table: cannot write the output: %s\n",
                   std::strerror(outcome.error_number));
      return kExitTrouble;
  }
  return kExitTrouble;
}
