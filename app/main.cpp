#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_cycle.h"
#include "console/console.h"
#include "console/curses_terminal.h"

namespace {

constexpr const char* kUsage =
    "Usage: korvin [--help | --version]\n"
    "\n"
    "Shows the discharge coefficient of a flange-tap orifice meter by the API 1990,\n"
    "API 1985 and ASME 1984 equations, and their residuals against a measured one,\n"
    "in an 80 x 25 terminal. Type b, d, r or m with a number to set the beta\n"
    "ratio, pipe diameter (inch), pipe Reynolds number or measured Cd; h for help,\n"
    "c for colour, q to quit.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("korvin %s\n", KORVIN_VERSION);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "korvin: unexpected argument '%s'\nTry 'korvin --help'.\n", argv[1]);
    return 2;
  }

  std::string error;
  auto terminal = CursesTerminal::open(error);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const ConsoleAttachment attachment(*terminal);
  run_program();
}
