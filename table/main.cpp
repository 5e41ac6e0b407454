// korvin-table: the discharge-coefficient equations over a CSV file.

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/pipeline.h"
#include "table/plot/plot.h"
#include "table/plot/residual_picture.h"
#include "table/run_table.h"
#include "table/table.h"

namespace {

constexpr int kExitRejectedRows = 1;
constexpr int kExitTrouble = 2;
constexpr const char* kProgram = "korvin-table";
// Each job keeps a few blocks of input and output in memory.
constexpr int kMaxJobs = 256;

constexpr std::string_view kUsage =
    "Usage: korvin-table [OPTION]... [FILE]\n"
    "Evaluates the API 1990, API 1985 and ASME 1984 flange-tap orifice equations,\n"
    "exactly as korvin does, and the ISO 5167-2:2003 equation for every row of a\n"
    "CSV file, or of standard input when FILE is absent or -, and checks each row\n"
    "against every equation's published limits.\n"
    "\n"
    "Input rows:   beta,diameter,reynolds[,measured]   (diameter in inches or mm), or\n"
    "              any order under a header naming them: beta|b, diameter|d|\n"
    "              diameter_in|diameter_mm, reynolds|re|re_d|r, measured|m|cd|\n"
    "              measured_cd (any case); other columns are carried to the output.\n"
    "              Fields may be quoted (RFC 4180); a missing measured Cd may be\n"
    "              empty, NA, N/A, NaN or null. UTF-8 or ASCII; LF, CRLF or CR.\n"
    "Output rows:  beta,diameter,reynolds,measured,   (diameter_mm in mm)\n"
    "              cd_api1990,cd_api1985,cd_asme1984,cd_iso2003,\n"
    "              residual_api1990,residual_api1985,residual_asme1984,\n"
    "              residual_iso2003,status_api1990,status_api1985_asme1984,\n"
    "              limits_api1990,limits_api1985,limits_asme1984,limits_iso2003,\n"
    "              uncertainty_iso2003[,carried columns]\n"
    "Residuals are ((M - Cd) * 100) / M in percent, M the measured Cd; a row\n"
    "without one has empty residuals. A rejected Cd (status above 100) and a\n"
    "residual that cannot be formed are empty fields. A limits field is empty\n"
    "when the row lies inside that equation's published limits; otherwise it\n"
    "lists the conditions the row fails, joined by ';' (beta<0.1;D<2in).\n"
    "uncertainty_iso2003 is the ISO uncertainty of C in percent, to four\n"
    "decimals, for rows inside the ISO limits.\n"
    "\n"
    "Limits (inclusive; d = beta D, D(mm) = 25.4 D(in)):\n"
    "  api1990   beta 0.10 to 0.75, D >= 2 in, d >= 0.45 in, Re >= 4000\n"
    "  api1985   beta 0.15 to 0.70, D 1.667 to 29.25 in\n"
    "  asme1984  beta 0.20 to 0.75, D 50 to 760 mm, d >= 12.5 mm,\n"
    "            Re >= 1260 beta^2 D(mm)\n"
    "  iso2003   beta 0.10 to 0.75, D 50 to 1000 mm, d >= 12.5 mm,\n"
    "            Re >= 5000 and Re >= 170 beta^2 D(mm)\n"
    "\n"
    "  --summary        write, instead of the rows, the count, mean, standard\n"
    "                   deviation, minimum, maximum and root mean square of each\n"
    "                   equation's residuals\n"
    "  --inside-limits  write each Cd and residual of an equation whose limits\n"
    "                   the row fails as an empty field; --summary and --plot then\n"
    "                   cover only the points inside each equation's limits\n"
    "  --units=UNIT     the unit of the diameter column: in (the default) or mm\n"
    "                   (a header naming diameter_in or diameter_mm says it too)\n"
    "  --format=F       write the rows (or the summary) as csv (the default), tsv\n"
    "                   (tabs; a tab, CR, LF or backslash in a field as\n"
    "                   \\t \\r \\n \\\\) or jsonl (JSON Lines: one object per row,\n"
    "                   empty fields null)\n"
    "  --plot=FILE.svg  also draw the residuals of the rows with a measured Cd\n"
    "                   against the Reynolds number as an SVG picture (at most\n"
    "                   50,000 points per equation, an even sample beyond that)\n"
    "  -j, --jobs=N     evaluate on N threads, 1 to 256 (default: one per\n"
    "                   processor available); the output is the same for every N\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Exit status: 0 when every row was read, 1 when some rows were rejected (each\n"
    "reported on standard error) or --plot found no residual to draw, 2 when the\n"
    "file cannot be read, is not UTF-8 text, has a header that lacks beta,\n"
    "diameter or reynolds or names a column twice, the output or the plot cannot\n"
    "be written, or the command line is wrong.\n"
    "\n"
    "Report bugs to the korvin issue tracker: "
    "<maintainers@users.noreply.c-seed-16947051.example>\n";

constexpr std::string_view kLicence =
    "Dedicated to the public domain under CC0 1.0 Universal (CC0-1.0).\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

bool write_all(std::string_view text) {
  return text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// Standard output's buffer flushed and the stream closed: only then is every
// byte known to have been written.
bool close_output() {
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  const int saved = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (!flushed) errno = saved;
  return flushed && closed;
}

int cannot_write(int error_number) {
  std::fprintf(stderr, "%s: cannot write the output: %s\n", kProgram, std::strerror(error_number));
  return kExitTrouble;
}

// Writes text and closes standard output; the exit status for it.
int write_and_exit(std::string_view text, int status) {
  if (!write_all(text) || !close_output()) return cannot_write(errno);
  return status;
}

int usage_error(const std::string& what) {
  if (!what.empty()) std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
  std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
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

// The panels of the plot, in the order of the equations.
constexpr const char* kPlotLabels[] = {"API 1990", "API 1985", "ASME 1984", "ISO 5167-2:2003"};
static_assert(std::size(kPlotLabels) == kAllEquations);

// Draws the sampled residuals; the exit status that the plot asks for, or 0.
int draw_plot(const TableRun& run, const korvin::PlotTarget& target, const char* input_name) {
  korvin::ResidualPictureSpec spec;
  spec.title = std::string("Residuals of ") + input_name;
  spec.labels.assign(std::begin(kPlotLabels), std::end(kPlotLabels));
  spec.band_panel = kIso2003;
  const bool any = korvin::any_plot_point(run.plot_points);
  if (!any) {
    std::fprintf(stderr,
                 "%s: no row has a residual (a measured Cd and a Cd of an equation): "
                 "%s was not written\n",
                 kProgram, target.path.c_str());
    return kExitRejectedRows;
  }
  std::string error;
  const bool written =
      korvin::write_plot(target, korvin::residual_picture(run.plot_points, spec), error);
  korvin::release_plot_fonts();
  if (!written) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kExitTrouble;
  }
  return 0;
}

enum Option { kSummary = 1, kInsideLimits, kUnits, kFormat, kPlot, kHelp, kVersion };

constexpr option kOptions[] = {
    {"summary", no_argument, nullptr, kSummary},
    {"inside-limits", no_argument, nullptr, kInsideLimits},
    {"units", required_argument, nullptr, kUnits},
    {"format", required_argument, nullptr, kFormat},
    {"plot", required_argument, nullptr, kPlot},
    {"jobs", required_argument, nullptr, 'j'},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

int evaluate(TableRun& run, const char* path, int jobs, const char* plot_path) {
  const bool from_stdin = path == nullptr || std::string_view(path) == "-";
  const char* name = from_stdin ? "standard input" : path;
  const int in = from_stdin ? STDIN_FILENO : open(path, O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", kProgram, name, std::strerror(errno));
    return kExitTrouble;
  }
  korvin::PlotTarget target;
  std::string target_error;
  if (plot_path != nullptr && !korvin::check_plot_target(plot_path, in, target, target_error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, target_error.c_str());
    if (!from_stdin) close(in);
    return kExitTrouble;
  }
  const RunTableOutcome outcome = run_table(run, in, {}, stdout, stderr, {jobs});
  if (!from_stdin) close(in);
  switch (outcome.end) {
    case RunTableEnd::kDone:
      break;
    case RunTableEnd::kReadFailed:
      std::fprintf(stderr, "%s: cannot read %s: %s\n", kProgram, name,
                   std::strerror(outcome.error_number));
      return kExitTrouble;
    case RunTableEnd::kWriteFailed:
      return cannot_write(outcome.error_number);
  }
  if (!close_output()) return cannot_write(errno);
  if (run.stopped) return kExitTrouble;
  if (plot_path != nullptr) {
    const int plotted = draw_plot(run, target, from_stdin ? name : base_name(path));
    if (plotted != 0) return plotted;
  }
  return run.any_rejected ? kExitRejectedRows : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // getopt_long names the program in its messages by argv[0].
  char program[] = "korvin-table";
  if (argc > 0) argv[0] = program;
  TableRun run;
  int jobs = std::min(available_processors(), kMaxJobs);
  const char* plot_path = nullptr;
  for (;;) {
    const int c = getopt_long(argc, argv, "j:", kOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case kSummary:
        run.summary = true;
        break;
      case kInsideLimits:
        run.inside_limits = true;
        break;
      case kUnits:
        if (std::string_view(optarg) == "mm") {
          run.layout.diameter_mm = true;
        } else if (std::string_view(optarg) == "in") {
          run.layout.diameter_mm = false;
        } else {
          return usage_error("unknown unit '" + std::string(optarg) + "' (in or mm)");
        }
        break;
      case kFormat:
        if (!parse_output_format(optarg, run.layout.format)) {
          return usage_error("unknown format '" + std::string(optarg) + "' (csv, tsv or jsonl)");
        }
        break;
      case kPlot:
        if (*optarg == '\0') return usage_error("option '--plot' needs a file name");
        plot_path = optarg;
        run.plot = true;
        break;
      case 'j':
        jobs = parse_jobs(optarg);
        if (jobs == 0) {
          return usage_error("the number of jobs must be a whole number from 1 to " +
                             std::to_string(kMaxJobs) + ", not '" + std::string(optarg) + "'");
        }
        break;
      case kHelp:
        return write_and_exit(kUsage, 0);
      case kVersion:
        return write_and_exit(
            std::string(kProgram) + " " + KORVIN_VERSION + "\n" + std::string(kLicence), 0);
      default:  // getopt_long has said what is wrong
        return usage_error("");
    }
  }
  if (argc - optind > 1) return usage_error("more than one FILE given");
  return evaluate(run, optind < argc ? argv[optind] : nullptr, jobs, plot_path);
}
