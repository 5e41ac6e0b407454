/*
 * Tests the replacement of a whole file at a path: finished writes, refusals, a kill half way and
 * the signal handlers afterwards. Each test works in its fixture's scratch directory and judges
 * the outcome from outside, by the names, contents and permission bits found there. Most tests go
 * through detail::replace_file, whose options choose the unnamed or the named way and can carry a
 * function to run during the write. The kill test needs a fixed order: the child reports through a
 * pipe, the parent looks at the directory, and only then is the signal sent.
 */
#include "table/plot/replace_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/table/plot/picture.h"

namespace korvin {
namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running; with an empty scratch path,
  // file("plot.svg") would be a name relative to the working directory.
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }
  std::string file(const std::string& name) const { return (scratch_.path() / name).string(); }
  test::ScratchDir scratch_;
};

// The mask drops the file type and keeps the permission bits. A failed stat gives 0, so a missing
// file cannot pass for one of the modes set with chmod below.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Both ways of writing, the unnamed file and the named temporary.
constexpr bool kWays[] = {true, false};

TEST_F(ReplaceFileTest, ANewFileGetsTheUsualPermissionsAndAnOldOneKeepsItsOwn) {
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 a new file is expected to have 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  for (bool unnamed : kWays) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    std::string error;
    // Without this the second way would find the first way's file and keep its mode, and the
    // default for a new file would go untested.
    fs::remove(file("new.svg"));
    ASSERT_TRUE(detail::replace_file(file("new.svg"), "picture", {unnamed}, error)) << error;
    EXPECT_EQ(test::read_file(file("new.svg")), "picture");
    EXPECT_EQ(mode_of(file("new.svg")), 0666 & ~mask);

    // Under a umask of 022 a new file gets 0644, which is none of these modes, so a replacement
    // that lost the old mode would show.
    for (mode_t mode : {0600, 0640, 0444, 0755}) {
      SCOPED_TRACE(mode);
      test::write_file(file("old.svg"), "old picture");
      ASSERT_EQ(::chmod(file("old.svg").c_str(), mode), 0);
      ASSERT_TRUE(detail::replace_file(file("old.svg"), "new picture", {unnamed}, error)) << error;
      EXPECT_EQ(test::read_file(file("old.svg")), "new picture");
      EXPECT_EQ(mode_of(file("old.svg")), mode);
    }
    // The whole directory is compared, so a temporary left by one of the pass's five writes would
    // be an extra name.
    EXPECT_EQ(scratch_.names(), (std::vector<std::string>{"new.svg", "old.svg"}));
    fs::remove(file("old.svg"));
  }
}

TEST_F(ReplaceFileTest, FailedWritesSayWhyAndLeaveNothingBehind) {
  fs::create_directory(file("existing"));
  test::write_file(file("plain"), "x");
  struct Case {
    std::string path;
    const char* reason;
    const char* why;
  };
  // The reasons are the system's texts for ENOENT, ENOTDIR and EISDIR.
  const Case cases[] = {
      {file("missing") + "/plot.svg", "No such file or directory", "a directory that is not there"},
      {file("plain") + "/plot.svg", "Not a directory", "a file where a directory should be"},
      {file("existing"), "Is a directory", "the path names a directory"},
  };
  for (bool unnamed : kWays)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.why) + (unnamed ? ", unnamed" : ", named"));
      std::string error;
      EXPECT_FALSE(detail::replace_file(c.path, "picture", {unnamed}, error));
      EXPECT_EQ(error, "cannot write " + c.path + ": " + c.reason);
    }
  EXPECT_EQ(scratch_.names(), (std::vector<std::string>{"existing", "plain"}));
  EXPECT_TRUE(fs::is_empty(file("existing")));
}

TEST_F(ReplaceFileTest, ReadOnlyDirectoryIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  fs::create_directory(file("locked"));
  // Read and execute let the owner list and enter the directory, but not create an entry in it.
  fs::permissions(file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  std::string error;
  const std::string path = file("locked") + "/plot.svg";
  EXPECT_FALSE(replace_file(path, "picture", error));
  EXPECT_EQ(error, "cannot write " + path + ": Permission denied");
  // Reached even when a check above fails, since EXPECT does not end the test; without write
  // permission a file left inside could not be deleted.
  fs::permissions(file("locked"), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(file("locked")));
}

// The child writes a picture and stops half way, telling the parent through
// a pipe; then the parent's signal ends it.
int g_ready = -1;
// It takes no argument, so the child hands it the pipe's write end through g_ready.
void stop_half_way() {
  char c = 'r';
  (void)!::write(g_ready, &c, 1);
  // pause returns after a handler has run, so the loop keeps the write from ever going on.
  for (;;) ::pause();
}

// Killed while it writes, the program leaves the old file as it was and no
// temporary file: on SIGTERM and SIGINT the named one is removed, and the
// unnamed one has no name to leave, even on SIGKILL.
TEST_F(ReplaceFileTest, KilledWhileWritingItLeavesNoTemporaryFile) {
  struct Case {
    bool unnamed;
    int signal_number;
    const char* why;
  };
  // SIGKILL has no named case: no handler can catch it, so nothing could remove the name.
  const Case cases[] = {
      {false, SIGTERM, "named, SIGTERM"},  {false, SIGINT, "named, SIGINT"},
      {true, SIGTERM, "unnamed, SIGTERM"}, {true, SIGINT, "unnamed, SIGINT"},
      {true, SIGKILL, "unnamed, SIGKILL"},
  };
  const std::string contents(1 << 20, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::write_file(file("plot.svg"), "old picture");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test. _exit skips destructors and exit handlers, so its
    // copy of the fixture cleans nothing up under the parent; status 3 means that the replacement
    // returned, which fails the check for death by signal.
    if (child == 0) {
      ::close(ready[0]);
      g_ready = ready[1];
      std::string error;
      detail::replace_file(file("plot.svg"), contents, {c.unnamed, stop_half_way}, error);
      ::_exit(3);
    }
    ::close(ready[1]);
    char c_read = 0;
    // Blocks until the child is inside the write. The parent has closed its own write end, so a
    // child that dies early gives end of file and a failure here, not an endless wait.
    ASSERT_EQ(::read(ready[0], &c_read, 1), 1) << "the child did not start writing";
    ::close(ready[0]);
    const std::vector<std::string> during = scratch_.names();
    if (c.unnamed) {
      EXPECT_EQ(during, std::vector<std::string>{"plot.svg"}) << "no name yet";
    } else {
      EXPECT_EQ(during.size(), 2u) << "the named temporary exists while written";
    }
    ASSERT_EQ(::kill(child, c.signal_number), 0);
    int status = 0;
    // Reaping the child first makes sure that its cleanup is over before the directory is read
    // again.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number)
        << "ended by the signal, as without the cleanup";
    EXPECT_EQ(scratch_.names(), std::vector<std::string>{"plot.svg"});
    EXPECT_EQ(test::read_file(file("plot.svg")), "old picture");
  }
}

// After a replacement the handlers of the program are its own again.
TEST_F(ReplaceFileTest, SignalHandlersAreRestored) {
  struct sigaction before {
  }, after{};
  // A null new action only reads the current one, so the test itself changes no handler.
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  std::string error;
  // The named way is used because it is the one with a file to remove on a signal.
  ASSERT_TRUE(detail::replace_file(file("plot.svg"), "picture", {false}, error)) << error;
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
  EXPECT_EQ(before.sa_handler, after.sa_handler);
}

}  // namespace
}  // namespace korvin
