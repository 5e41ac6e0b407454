#pragma once
// What korvin and korvin-table print the same way about themselves: the
// licence, where to report bugs, the version line, a usage error, and the
// writing and closing of standard output with the report of a failure.
//   version_text("korvin", "0.1.0") -> "korvin 0.1.0\nDedicated to ...\n"
//   usage_error("korvin-table", "more than one FILE given")
//     -> stderr "korvin-table: more than one FILE given\nTry 'korvin-table --help'.\n", 2

#include <cstdio>
#include <string>
#include <string_view>

namespace korvin {

// The exit status of a wrong command line and of output that cannot be written.
inline constexpr int kExitTrouble = 2;

inline constexpr std::string_view kLicence =
    "Dedicated to the public domain under CC0 1.0 Universal (CC0-1.0).\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

inline constexpr std::string_view kBugReportLine =
    "Report bugs to the korvin issue tracker: "
    "<maintainers@users.noreply.c-seed-16947051.example>\n";

// The program's name and version on one line, then the licence.
std::string version_text(std::string_view program, std::string_view version);

// getopt names the program by argv[0] in its messages: this makes it the
// program's own name whatever path started it. name must outlive the parse.
void name_the_program(int argc, char** argv, char* name);

// Says what is wrong (nothing when what is empty: getopt has said it) and
// where help is; the exit status for it.
int usage_error(std::string_view program, std::string_view what);

// Flushes and closes standard output: only then is every byte known to be
// written. 0, or the errno of the first failure.
int close_standard_output();

// Reports output that cannot be written; the exit status for it.
int cannot_write(std::string_view program, int error_number);

// Writes text to standard output and closes it; status, or the exit status of
// a failed write after its report.
int print_and_exit(std::string_view program, std::string_view text, int status = 0);

}  // namespace korvin
