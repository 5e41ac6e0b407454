// korvin-table: the discharge-coefficient equations over a CSV file.

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "table/table.h"

namespace {

constexpr int kExitRejectedRows = 1;
constexpr int kExitTrouble = 2;
constexpr std::size_t kChunkSize = 1 << 16;
constexpr const char* kProgram = "korvin-table";

constexpr std::string_view kUsage =
    "Usage: korvin-table [OPTION]... [FILE]\n"
    "Evaluates the API 1990, API 1985 and ASME 1984 flange-tap orifice equations,\n"
    "exactly as korvin does, and the ISO 5167-2:2003 equation for every row of a\n"
    "CSV file, or of standard input when FILE is absent or -, and checks each row\n"
    "against every equation's published limits.\n"
    "\n"
    "Input rows:   beta,diameter,reynolds[,measured]   (diameter in inches or mm)\n"
    "Output rows:  beta,diameter,reynolds,measured,   (diameter_mm with --units=mm)\n"
    "              cd_api1990,cd_api1985,cd_asme1984,cd_iso2003,\n"
    "              residual_api1990,residual_api1985,residual_asme1984,\n"
    "              residual_iso2003,status_api1990,status_api1985_asme1984,\n"
    "              limits_api1990,limits_api1985,limits_asme1984,limits_iso2003,\n"
    "              uncertainty_iso2003\n"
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
    "                   the row fails as an empty field; --summary then covers\n"
    "                   only the points inside each equation's limits\n"
    "  --units=UNIT     the unit of the diameter column: in (the default) or mm\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Exit status: 0 when every row was read, 1 when some rows were rejected (each\n"
    "reported on standard error), 2 when the file cannot be read, the output\n"
    "cannot be written or the command line is wrong.\n"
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

int cannot_write() {
  std::fprintf(stderr, "%s: cannot write the output: %s\n", kProgram, std::strerror(errno));
  return kExitTrouble;
}

// Writes text and closes standard output; the exit status for it.
int write_and_exit(std::string_view text, int status) {
  if (!write_all(text) || !close_output()) return cannot_write();
  return status;
}

int usage_error(const std::string& what) {
  if (!what.empty()) std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
  std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
  return kExitTrouble;
}

enum Option { kSummary = 1, kInsideLimits, kUnits, kHelp, kVersion };

constexpr option kOptions[] = {
    {"summary", no_argument, nullptr, kSummary},
    {"inside-limits", no_argument, nullptr, kInsideLimits},
    {"units", required_argument, nullptr, kUnits},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

int run_table(TableRun& run, const char* path) {
  const bool from_stdin = path == nullptr || std::string_view(path) == "-";
  const char* name = from_stdin ? "standard input" : path;
  std::FILE* in = from_stdin ? stdin : std::fopen(path, "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", kProgram, name, std::strerror(errno));
    return kExitTrouble;
  }

  std::string out;
  std::string err;
  out.reserve(2 * kChunkSize);
  std::string chunk(kChunkSize, '\0');
  table_begin(run, out);
  for (;;) {
    const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), in);
    table_feed(run, std::string_view(chunk.data(), n), out, err);
    if (!err.empty()) {
      std::fputs(err.c_str(), stderr);
      err.clear();
    }
    if (out.size() >= kChunkSize) {
      if (!write_all(out)) return cannot_write();
      out.clear();
    }
    if (n < chunk.size()) break;
  }
  if (std::ferror(in)) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", kProgram, name, std::strerror(errno));
    return kExitTrouble;
  }
  if (!from_stdin) std::fclose(in);
  table_end(run, out, err);
  std::fputs(err.c_str(), stderr);
  return write_and_exit(out, run.any_rejected ? kExitRejectedRows : 0);
}

}  // namespace

int main(int argc, char** argv) {
  // getopt_long names the program in its messages by argv[0].
  char program[] = "korvin-table";
  if (argc > 0) argv[0] = program;
  TableRun run;
  for (;;) {
    const int c = getopt_long(argc, argv, "", kOptions, nullptr);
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
          run.diameter_in_mm = true;
        } else if (std::string_view(optarg) == "in") {
          run.diameter_in_mm = false;
        } else {
          return usage_error("unknown unit '" + std::string(optarg) + "' (in or mm)");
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
  return run_table(run, optind < argc ? argv[optind] : nullptr);
}
