// korvin-table: the three discharge-coefficient equations over a CSV file.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "table/table.h"

namespace {

constexpr int kExitRejectedRows = 1;
constexpr int kExitTrouble = 2;
constexpr std::size_t kChunkSize = 1 << 16;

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
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 when every row was read, 1 when some rows were rejected (each\n"
    "reported on standard error), 2 when the file cannot be read, is not UTF-8\n"
    "text, has a header that lacks beta, diameter or reynolds or names a column\n"
    "twice, the output cannot be written, or an option is unknown.\n";

// Writes and empties out; a failed write ends the run at once.
void write_out(std::string& out) {
  if (std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0) {
    out.clear();
    return;
  }
  std::fprintf(stderr, "korvin-table: cannot write the output: %s\n", std::strerror(errno));
  std::exit(kExitTrouble);
}

void write_err(std::string& err) {
  std::fputs(err.c_str(), stderr);
  err.clear();
}

int usage_error(const std::string& what) {
  std::fprintf(stderr, "korvin-table: %s\nTry 'korvin-table --help'.\n", what.c_str());
  return kExitTrouble;
}

}  // namespace

int main(int argc, char** argv) {
  TableRun run;
  const char* path = nullptr;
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
  std::FILE* in = from_stdin ? stdin : std::fopen(path, "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "korvin-table: cannot read %s: %s\n", name, std::strerror(errno));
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
    write_err(err);
    if (run.stopped) return kExitTrouble;
    if (out.size() >= kChunkSize) write_out(out);
    if (n < chunk.size()) break;
  }
  if (std::ferror(in)) {
    std::fprintf(stderr, "korvin-table: cannot read %s: %s\n", name, std::strerror(errno));
    return kExitTrouble;
  }
  if (!from_stdin) std::fclose(in);
  table_end(run, out, err);
  write_err(err);
  if (run.stopped) return kExitTrouble;
  write_out(out);
  return run.any_rejected ? kExitRejectedRows : 0;
}
