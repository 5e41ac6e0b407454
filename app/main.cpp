#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/command_cycle.h"
#include "console/console.h"
#include "curses/curses_terminal.h"

namespace {

constexpr const char* kProgram = "korvin";

constexpr std::string_view kUsage =
    "Usage: korvin [--help | --version]\n"
    "\n"
    "Shows the discharge coefficient of a flange-tap orifice meter by the API 1990,\n"
    "API 1985 and ASME 1984 equations, and their residuals against a measured one,\n"
    "in an 80 x 25 terminal. Type b, d, r or m with a number to set the beta\n"
    "ratio, pipe diameter (inch), pipe Reynolds number or measured Cd; h for help,\n"
    "c for colour, q to quit.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and licence and exit\n"
    "\n"
    "Report bugs to the korvin issue tracker: "
    "<maintainers@users.noreply.c-seed-16947051.example>\n";

constexpr std::string_view kLicence =
    "Dedicated to the public domain under CC0 1.0 Universal (CC0-1.0).\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr int kUsageError = 2;

// Writes the text to standard output and closes it: a text that cannot be
// written (a full disk, a closed descriptor) is a failure, not a success.
int print_and_exit(const std::string& text) {
  int error = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) error = errno;
  if (std::fflush(stdout) != 0 && error == 0) error = errno;
  if (std::fclose(stdout) != 0 && error == 0) error = errno;
  if (error == 0) return 0;
  std::fprintf(stderr, "%s: cannot write the output: %s\n", kProgram, std::strerror(error));
  return kUsageError;
}

int usage_error() {
  std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  enum Option { kHelp = 'h', kVersion = 'V' };
  const option options[] = {
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  // getopt names the program by argv[0] in its messages.
  static char program_name[] = "korvin";
  if (argc > 0) argv[0] = program_name;
  int chosen = 0;
  int count = 0;
  for (int opt; (opt = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
    if (opt != kHelp && opt != kVersion) return usage_error();  // getopt named it
    chosen = opt;
    ++count;
  }
  // korvin takes one of its two options at most, and no operands.
  if (count > 1 || optind < argc) {
    const char* extra = optind < argc ? argv[optind] : argv[argc - 1];
    std::fprintf(stderr, "%s: unexpected argument '%s'\n", kProgram, extra);
    return usage_error();
  }
  if (chosen == kHelp) return print_and_exit(std::string(kUsage));
  if (chosen == kVersion) {
    return print_and_exit(std::string(kProgram) + " " + KORVIN_VERSION + "\n" +
                          std::string(kLicence));
  }

  std::string error;
  auto terminal = korvin::CursesTerminal::open(error);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const korvin::ConsoleAttachment attachment(*terminal);
  korvin::run_program();
}
