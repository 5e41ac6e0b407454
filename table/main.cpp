// korvin-table: the three discharge-coefficient equations over a CSV file.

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

constexpr std::string_view kUsage =
    "Usage: korvin-table [--summary] [FILE]\n"
    "Evaluates the API 1990, API 1985 and ASME 1984 flange-tap orifice equations\n"
    "for every row of a CSV file, or of standard input when FILE is absent or -.\n"
    "\n"
    "Input rows:   beta,diameter,reynolds[,measured]   (diameter in inches)\n"
    "Output rows:  beta,diameter,reynolds,measured,cd_api1990,cd_api1985,cd_asme1984,\n"
    "              residual_api1990,residual_api1985,residual_asme1984,\n"
    "              status_api1990,status_api1985_asme1984\n"
    "Residuals are ((M - Cd) * 100) / M in percent, M the measured Cd or, when a\n"
    "row has none, the API 1990 Cd. A rejected Cd (status above 100) and a residual\n"
    "that cannot be formed are empty fields.\n"
    "\n"
    "  --summary   write, instead of the rows, the count, mean, standard deviation,\n"
    "              minimum and maximum of each equation's residuals over the rows\n"
    "              that have a measured Cd\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 when every row was read, 1 when some rows were rejected (each\n"
    "reported on standard error), 2 when the file cannot be read or an option is\n"
    "unknown.\n";

bool write_all(std::FILE* f, const std::string& text) {
  return text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size();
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
  bool written = true;
  for (;;) {
    const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), in);
    table_feed(run, std::string_view(chunk.data(), n), out, err);
    if (!err.empty()) {
      std::fputs(err.c_str(), stderr);
      err.clear();
    }
    if (out.size() >= kChunkSize) {
      written = written && write_all(stdout, out);
      out.clear();
    }
    if (n < chunk.size()) break;
  }
  if (std::ferror(in)) {
    std::fprintf(stderr, "korvin-table: cannot read %s: %s\n", name, std::strerror(errno));
    return kExitTrouble;
  }
  if (!from_stdin) std::fclose(in);
  table_end(run, out, err);
  std::fputs(err.c_str(), stderr);
  written = written && write_all(stdout, out) && std::fflush(stdout) == 0;
  if (!written) {
    std::fprintf(stderr, "korvin-table: cannot write the output: %s\n", std::strerror(errno));
    return kExitTrouble;
  }
  return run.any_rejected ? kExitRejectedRows : 0;
}
