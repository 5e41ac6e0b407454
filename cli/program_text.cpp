/*
 * Builds the version text, reports errors on standard error, and writes and closes standard
 * output. print_and_exit joins the steps: write, close, then report the first error or pass the
 * caller's status through.
 */
#include "cli/program_text.h"

#include <cerrno>
#include <cstring>

namespace korvin {

std::string version_text(std::string_view program, std::string_view version) {
  return std::string(program) + " " + std::string(version) + "\n" + std::string(kLicence);
}

void name_the_program(int argc, char** argv, char* name) {
  if (argc > 0) argv[0] = name;
}

int usage_error(std::string_view program, std::string_view what) {
  const std::string name(program);
  if (!what.empty()) {
    // The length goes with the pointer, since a string_view need not end in a null byte.
    std::fprintf(stderr, "%s: %.*s\n", name.c_str(), static_cast<int>(what.size()), what.data());
  }
  std::fprintf(stderr, "Try '%s --help'.\n", name.c_str());
  return kExitTrouble;
}

int close_standard_output() {
  bool failed = false;
  int error = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    failed = true;
    error = errno;
  }
  // Closed even after a failed flush, but the earlier error is the one kept.
  if (std::fclose(stdout) != 0 && !failed) {
    failed = true;
    error = errno;
  }
  // A stream can be in error with errno cleared since: still a failure.
  return failed && error == 0 ? EIO : error;
}

int cannot_write(std::string_view program, int error_number) {
  std::fprintf(stderr, "%s: cannot write the output: %s\n", std::string(program).c_str(),
               std::strerror(error_number));
  return kExitTrouble;
}

int print_and_exit(std::string_view program, std::string_view text, int status) {
  int error = 0;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    error = errno;
  }
  // Also catches a short write that left errno at 0: the stream's error flag makes this nonzero.
  const int closed = close_standard_output();
  if (error == 0) error = closed;
  return error == 0 ? status : cannot_write(program, error);
}

}  // namespace korvin
