// What both programs print alike: the version text, and usage errors and
// writes to standard output in a child process, whose streams the test
// reads back.

#include "cli/program_text.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

namespace korvin {
namespace {

TEST(VersionText, NameVersionAndLicence) {
  EXPECT_EQ(version_text("korvin", "1.2.3"),
            "korvin 1.2.3\n"
            "Dedicated to the public domain under CC0 1.0 Universal (CC0-1.0).\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

struct Child {
  int status = -1;
  std::string out, err;
};

std::string read_all(int fd) {
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

// Runs body in a child with standard output on stdout_path (a pipe when
// empty) and standard error on a pipe; its exit status is body's result.
Child in_child(const std::function<int()>& body, const char* stdout_path = nullptr) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (stdout_path != nullptr) {
      std::FILE* f = std::freopen(stdout_path, "w", stdout);
      if (f == nullptr) _exit(99);
    } else {
      dup2(out[1], 1);
    }
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    _exit(body());
  }
  close(out[1]);
  close(err[1]);
  Child c;
  c.out = read_all(out[0]);
  c.err = read_all(err[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  c.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return c;
}

TEST(UsageError, SaysWhatAndWhereHelpIs) {
  const Child said = in_child([] { return usage_error("korvin-table", "two files"); });
  EXPECT_EQ(said.status, kExitTrouble);
  EXPECT_EQ(said.out, "");
  EXPECT_EQ(said.err, "korvin-table: two files\nTry 'korvin-table --help'.\n");
  const Child quiet = in_child([] { return usage_error("korvin", ""); });
  EXPECT_EQ(quiet.err, "Try 'korvin --help'.\n") << "getopt has said what is wrong";
}

TEST(PrintAndExit, WritesTheTextAndClosesTheStream) {
  const Child ok = in_child([] { return print_and_exit("korvin", "text\n", 0); });
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "text\n");
  EXPECT_EQ(ok.err, "");
  const Child status = in_child([] { return print_and_exit("korvin", "", 1); });
  EXPECT_EQ(status.status, 1) << "the status asked for";
}

// A full device takes the buffered text and refuses it on the flush: the
// failure is only known at the close, and is reported with its errno.
TEST(PrintAndExit, AFailedWriteIsReported) {
  const Child full =
      in_child([] { return print_and_exit("korvin-table", "text\n", 0); }, "/dev/full");
  EXPECT_EQ(full.status, kExitTrouble);
  EXPECT_EQ(full.err, "korvin-table: cannot write the output: No space left on device\n");
  const Child closed = in_child([] {
    close(1);
    return print_and_exit("korvin", "text\n", 0);
  });
  EXPECT_EQ(closed.status, kExitTrouble);
  EXPECT_EQ(closed.err, "korvin: cannot write the output: Bad file descriptor\n");
}

TEST(CloseStandardOutput, ZeroOrTheErrno) {
  const Child ok = in_child([] {
    std::fputs("x", stdout);
    return close_standard_output();
  });
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "x");
  const Child full = in_child(
      [] {
        std::fputs("x", stdout);
        return close_standard_output();
      },
      "/dev/full");
  EXPECT_EQ(full.status, ENOSPC);
}

}  // namespace
}  // namespace korvin
