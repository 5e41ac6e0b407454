/*
 * Deals with the options before it touches the terminal, so help, version and usage errors need no
 * screen. Otherwise it opens the curses terminal, attaches it to the console functions and enters
 * run_program, which does not return.
 */
#include <getopt.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "app/command_cycle.h"
#include "cli/program_text.h"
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
    "\n";

}  // namespace

int main(int argc, char** argv) {
  enum Option { kHelp = 'h', kVersion = 'V' };
  const option options[] = {
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  static char program_name[] = "korvin";
  korvin::name_the_program(argc, argv, program_name);
  int chosen = 0;
  int count = 0;
  // The empty short-option string makes -h and -V unknown, although the long options return those
  // letters. getopt_long prints its own message for a bad option, so usage_error gets no text.
  for (int opt; (opt = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
    if (opt != kHelp && opt != kVersion) return korvin::usage_error(kProgram, "");
    chosen = opt;
    ++count;
  }
  // korvin takes one of its two options at most, and no operands.
  if (count > 1 || optind < argc) {
    // With --help --version no operand is left, count is 2 and the last argument is named; with
    // korvin x y, optind is 1 and x is named.
    const char* extra = optind < argc ? argv[optind] : argv[argc - 1];
    return korvin::usage_error(kProgram, "unexpected argument '" + std::string(extra) + "'");
  }
  if (chosen == kHelp) {
    return korvin::print_and_exit(kProgram,
                                  std::string(kUsage) + std::string(korvin::kBugReportLine));
  }
  if (chosen == kVersion)
    return korvin::print_and_exit(kProgram, korvin::version_text(kProgram, KORVIN_VERSION));

  std::string error;
  auto terminal = korvin::CursesTerminal::open(error);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Must be in place before run_program, whose first step is already a console call.
  const korvin::ConsoleAttachment attachment(*terminal);
  korvin::run_program();
}
