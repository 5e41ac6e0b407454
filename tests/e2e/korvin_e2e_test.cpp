// The real korvin in a pseudo-terminal: what a user sees and what is left of
// the terminal when it ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/start_screen.h"

namespace korvin {

namespace {

using e2e::Color;
using e2e::Session;

// The terminal's palette for the PC colours that korvin uses.
const Color kBlue = Color::palette(4);
const Color kGreen = Color::palette(2);
// The palette follows the ANSI order, red 1, green 2, blue 4, while PC colour numbers have blue 1
// and red 4; cyan is therefore 6 here and not 3. The bright colours are the same entries plus 8.
const Color kCyan = Color::palette(6);
const Color kLightGreen = Color::palette(10);
const Color kLightRed = Color::palette(9);
const Color kYellow = Color::palette(11);
const Color kBrightWhite = Color::palette(15);

// `length` cells of the terminal from (row, col).
std::string cells(const e2e::VirtualTerminal& t, int row, int col, int length) {
  std::string out;
  for (int c = col; c < col + length; ++c) out += t.cell(row, c).text;
  return out;
}

std::string trimmed(std::string row) {
  // On a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row is
  // erased and the result is empty.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// Gives each test its own korvin, already waiting for its first entry, so no beta, colour or bell
// count carries over from another test.
class Korvin : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<Session>(std::vector<std::string>{KORVIN_PATH});
    // The prompt text can appear before the rest of the screen is drawn, so the wait for the text
    // is followed by a wait for idle. A fatal failure here keeps the test body from running.
    ASSERT_TRUE(s().wait_for_text("ENTER DATA") && s().wait_idle()) << s().screen().text();
  }
  Session& s() { return *session_; }

  std::vector<std::string> rows() {
    std::vector<std::string> out;
    // Terminal rows count from 1, so row r lands at index r - 1. Trailing blanks are cut because
    // kStartScreen is compared row by row for equality.
    for (int r = 1; r <= 25; ++r) out.push_back(trimmed(s().row(r)));
    return out;
  }
  // `length` cells from (row, col).
  std::string text(int row, int col, int length) { return cells(s().screen(), row, col, length); }
  // Types the entry and Enter, and waits until the next entry is awaited.
  void enter(const std::string& entry) {
    // Taken before the first key is sent: the wait below accepts a blank field only once output
    // has grown past this mark. It suits entries that come back to the entry field; h and q do
    // not, and the tests type those directly.
    const std::size_t sent_before = s().output().size();
    s().type(entry);
    s().press(e2e::Key::Enter);
    // The field is blank before the entry is taken too, and keys just typed
    // may not have reached the program when it looks idle: wait for its
    // answer first.
    ASSERT_TRUE(s().wait_until([&](const e2e::VirtualTerminal& t) {
      return s().output().size() > sent_before && cells(t, 20, 41, 25) == std::string(25, ' ');
    }) && s().wait_idle())
        << s().screen().text();
  }

  std::unique_ptr<Session> session_;
};

TEST_F(Korvin, StartUpScreenMatchesThePicture) {
  EXPECT_EQ(rows(), kStartScreen);
  EXPECT_EQ(s().cell(2, 6).fg, Color::default_color()) << "monochrome sets no colour";
  EXPECT_EQ(s().cell(4, 22).bg, Color::default_color());
  const e2e::CursorInfo cursor = s().cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.row, 20);
  // The field starts at column 41 with the blank of the prompt, so the first typed character goes
  // to column 42.
  EXPECT_EQ(cursor.col, 42) << "typing starts right of the one-blank prompt";
}

TEST_F(Korvin, AcceptedBetaShowsItsResults) {
  enter("b.55");
  EXPECT_EQ(text(7, 36, 8), " 0.60701");
  EXPECT_EQ(text(8, 36, 8), " 0.60596");
  EXPECT_EQ(text(9, 36, 8), " 0.60629");
  // The three residuals compare the M of row 18, 0.60701, with the Cd of each row. It equals the
  // first Cd, giving 0.00%; it exceeds 0.60596 by 0.00105, or 0.17%, and 0.60629 by 0.00072, or
  // 0.12%.
  EXPECT_EQ(text(7, 49, 7), "  0.00%");
  EXPECT_EQ(text(8, 49, 7), "  0.17%");
  EXPECT_EQ(text(9, 49, 7), "  0.12%");
  EXPECT_EQ(text(12, 56, 7), " 0.5500");
  EXPECT_EQ(text(18, 56, 8), " 0.60701");
  EXPECT_EQ(s().screen().bells(), 0);
}

TEST_F(Korvin, RejectedEntryShowsErrorAndRestoresTheFields) {
  // Typed without enter(), which would wait until the field is blank again and so pass over the
  // error indication that this test watches.
  s().type("b1.5");
  s().press(e2e::Key::Enter);
  ASSERT_TRUE(s().wait_for_row(20, "Error")) << s().screen().text();
  EXPECT_EQ(text(20, 41, 5), "Error");
  EXPECT_EQ(text(12, 56, 7), " 1.5000") << "the new value shows before the restore";
  EXPECT_EQ(text(7, 36, 8), " 0.00000");
  // The stages must be awaited in the order they are drawn: the mark at column 41, then at column
  // 47, then the old beta. Each is on the screen only for a time, so a check made late would miss
  // it.
  ASSERT_TRUE(s().wait_until([](const e2e::VirtualTerminal& t) {
    return cells(t, 20, 47, 5) == "Error";
  })) << "the mark moves to column 47";
  ASSERT_TRUE(s().wait_until([](const e2e::VirtualTerminal& t) {
    return cells(t, 12, 56, 7) == " 0.3500";
  }) && s().wait_idle())
      << s().screen().text();
  // The restore is partial: beta goes back to 0.3500 and M to 0.59988, while the Cds stay at the 0
  // that the refused value gave them.
  EXPECT_EQ(text(12, 56, 7), " 0.3500");
  EXPECT_EQ(text(18, 56, 8), " 0.59988");
  EXPECT_EQ(text(7, 36, 8), " 0.00000") << "the refused Cds stay 0";
  EXPECT_EQ(text(7, 49, 6), "  0.00") << "the residuals keep their values";
  EXPECT_EQ(text(8, 49, 6), "  0.06");
  EXPECT_EQ(s().screen().bells(), 2);
}

// Under libfaketime, the night of the autumn clock change in Europe/Berlin:
// an error entered at 02:59:57 CEST, three seconds before local time falls
// back to 02:00 CET. The indication still ends after its four seconds and the
// next entry is taken.
TEST(KorvinClock, ErrorIndicationEndsAcrossTheAutumnFallBack) {
  const std::string faketime = KORVIN_LIBFAKETIME;
  // The path comes from the build and may be empty. Where the library or the zone data is absent
  // the test is skipped and not failed, since neither belongs to korvin.
  if (faketime.empty() || access(faketime.c_str(), R_OK) != 0) {
    GTEST_SKIP() << "libfaketime not found (Debian package faketime): clock change not tested";
  }
  if (access("/usr/share/zoneinfo/Europe/Berlin", R_OK) != 0) {
    GTEST_SKIP() << "no Europe/Berlin time zone data (Debian package tzdata)";
  }
  // These variables go to the korvin of this session. The start time is 20751 days of 86400
  // seconds plus 3597 seconds, which is 3 seconds before 01:00 UTC, when Berlin sets its clocks
  // back. Starting korvin uses up some of those 3 seconds, so the change falls close to the error.
  e2e::Options options;
  // 2026-10-25 00:59:57 UTC is 02:59:57 CEST; given in seconds since the
  // epoch, as the local time is ambiguous that night.
  options.env = {"LD_PRELOAD=" + faketime, "FAKETIME_FMT=%s", "FAKETIME=@1792889997",
                 "TZ=Europe/Berlin"};
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer build's korvin wants its runtime first among the preloaded
  // libraries; libfaketime, preloaded alone, comes before it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // ASAN_OPTIONS is a colon-separated list. Options already set stay in front, and getenv's null
  // for an unset variable adds neither text nor colon.
  options.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                        "verify_asan_link_order=0");
#endif
  Session s({KORVIN_PATH}, options);
  ASSERT_TRUE(s.wait_for_text("ENTER DATA") && s.wait_idle()) << s.screen().text();
  // Measured in the test process, which does not run under the faked clock, so this is real time
  // whatever korvin believes the hour to be.
  const auto start = std::chrono::steady_clock::now();
  s.type("x1");
  s.press(e2e::Key::Enter);
  ASSERT_TRUE(s.wait_for_row(20, "Error")) << s.screen().text();
  // The restored fields and the second beep end the indication; then the
  // program waits for the next entry.
  ASSERT_TRUE(s.wait_until([](const e2e::VirtualTerminal& t) { return t.bells() == 2; },
                           std::chrono::seconds(20)))
      << "the indication did not end: " << s.screen().text();
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The clock starts before the keys are sent, so the four seconds are contained in full, and 3.9
  // leaves a little room for timing. The upper bound allows for a slow machine, yet is far below
  // the hour that a wait on local time would add.
  EXPECT_GE(took, 3.9);
  EXPECT_LE(took, 8.0);
  ASSERT_TRUE(s.wait_idle()) << s.screen().text();
  s.type("b.55");
  s.press(e2e::Key::Enter);
  // Beta and the M computed from it are awaited together, as the new beta alone could be on the
  // screen before the results are.
  ASSERT_TRUE(s.wait_until([](const e2e::VirtualTerminal& t) {
    return cells(t, 12, 56, 7) == " 0.5500" && cells(t, 18, 56, 8) == " 0.60701";
  })) << s.screen().text();
  // A clean quit shows that the program still reads and obeys entries after the clock change.
  s.type("q");
  s.press(e2e::Key::Enter);
  EXPECT_EQ(s.wait_exit(), e2e::ExitStatus::exited_with(0));
}

TEST_F(Korvin, ColourToggleDrawsTheColourPresentationAndBack) {
  enter("c");
  // The toggle changes colours only: the text must still be the start screen, character for
  // character.
  EXPECT_EQ(rows(), kStartScreen);
  EXPECT_EQ(s().cell(2, 6).fg, kCyan) << "title";
  EXPECT_EQ(s().cell(23, 12).fg, kCyan) << "key line";
  EXPECT_EQ(s().cell(4, 22).fg, kGreen) << "frame";
  EXPECT_EQ(s().cell(6, 24).fg, kGreen) << "rule";
  EXPECT_EQ(s().cell(20, 18).fg, kGreen) << "entry prompt";
  EXPECT_EQ(s().cell(5, 24).fg, kYellow) << "heading";
  EXPECT_EQ(s().cell(7, 37).fg, kYellow) << "value";
  EXPECT_EQ(s().cell(12, 44).fg, kYellow) << "label";
  EXPECT_EQ(s().cell(20, 41).fg, kBrightWhite) << "the entry field, blanked for typing";
  // All 2000 cells are counted and compared once, so a wrong background gives one failure with a
  // number and not a flood of messages.
  int not_blue = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (s().cell(r, c).bg != kBlue) ++not_blue;
    }
  }
  EXPECT_EQ(not_blue, 0);

  // Typed directly, because enter() returns only after the indication is over and its red could no
  // longer be seen.
  s().type("x1");
  s().press(e2e::Key::Enter);
  ASSERT_TRUE(s().wait_for_row(20, "Error"));
  EXPECT_EQ(s().cell(20, 41).fg, kLightRed);
  EXPECT_EQ(s().cell(20, 41).bg, kBlue);
  // The blank field marks the end of the indication. Only then are the restored values drawn and
  // their colour worth checking.
  ASSERT_TRUE(s().wait_until([](const e2e::VirtualTerminal& t) {
    return cells(t, 20, 41, 25) == std::string(25, ' ');
  }) && s().wait_idle());
  EXPECT_EQ(s().cell(18, 57).fg, kYellow) << "the restored fields are yellow";

  enter("c");
  EXPECT_EQ(rows(), kStartScreen);
  EXPECT_EQ(s().cell(2, 6).fg, Color::default_color());
  EXPECT_EQ(s().cell(2, 6).bg, Color::default_color());
  EXPECT_EQ(s().cell(12, 60).bg, Color::default_color());
}

TEST_F(Korvin, HelpPagesChainOnMAndReturnToTheMainScreen) {
  // Colour is switched on first, so that the help page can be checked in colour and the return to
  // the main screen can be seen to keep the presentation.
  enter("c");
  s().type("h");
  s().press(e2e::Key::Enter);
  ASSERT_TRUE(s().wait_for_text("Press M for MORE") && s().wait_idle());
  EXPECT_EQ(trimmed(s().row(2)),
            " The program computes the predicted discharge coefficients and the residuals");
  EXPECT_EQ(s().cell(2, 2).fg, kLightGreen);
  EXPECT_EQ(s().cell(2, 2).bg, kBlue);
  // The help pages take a single key without Enter. Each page is awaited until idle before the
  // next key, so that no key is sent while a page is still being drawn.
  s().type("M");
  ASSERT_TRUE(s().wait_for_row(3, "REYNOLDS NUMBER") && s().wait_idle());
  EXPECT_EQ(text(10, 27, 21), "R  =  1176.78 * Q / D");
  s().type("M");
  ASSERT_TRUE(s().wait_for_row(3, "USER'S AGREEMENT") && s().wait_idle());
  s().type("M");
  ASSERT_TRUE(s().wait_for_row(2, "REFERENCES") && s().wait_idle());
  EXPECT_EQ(text(23, 2, 21), "<<< Press any key >>>");
  // On the last page x, which is not M, is enough to go back to the main screen.
  s().type("x");
  ASSERT_TRUE(s().wait_for_text("ENTER DATA") && s().wait_idle());
  EXPECT_EQ(rows(), kStartScreen);
  EXPECT_EQ(s().cell(2, 6).fg, kCyan);
  EXPECT_EQ(s().screen().bells(), 0);
}

TEST_F(Korvin, QuitClearsTheScreenEndsWithStatusZeroAndRestoresTheTerminal) {
  enter("b.55");
  s().type("q");
  s().press(e2e::Key::Enter);
  EXPECT_EQ(s().wait_exit(), e2e::ExitStatus::exited_with(0));
  // Read after wait_exit, so this is the screen that the user is left with and not a stage of the
  // clearing.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(trimmed(s().row(r)), "") << "row " << r;
  EXPECT_EQ(e2e::mode_differences(s().modes_at_start(), s().modes_now()), "");
}

TEST(KorvinArguments, HelpAndVersionSucceedAnythingElseIsAUsageError) {
  struct Case {
    std::vector<std::string> args;
    int status;
    // One piece of text looked for anywhere on the screen. Cases with the same arguments and
    // another text check further lines of the same output.
    const char* shows;
    const char* why;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: korvin", "help"},
      {{"--help"},
       0,
       "Report bugs to the korvin issue tracker:",
       "help ends with the bug-report line"},
      {{"--version"}, 0, "korvin 0.1", "version"},
      {{"--version"},
       0,
       "Dedicated to the public domain under CC0 1.0 Universal (CC0-1.0).",
       "version names the licence"},
      {{"--vers"},
       0,
       "There is NO WARRANTY, to the extent permitted by law.",
       "an unambiguous abbreviation"},
      {{"-x"}, 2, "korvin: invalid option -- 'x'", "an unknown short option, named by getopt"},
      {{"--frob"}, 2, "korvin: unrecognized option '--frob'", "an unknown long option"},
      {{"--frob"}, 2, "Try 'korvin --help'.", "and the hint"},
      {{"--help=1"}, 2, "option '--help' doesn't allow an argument", "no option takes a value"},
      {{"b.55"}, 2, "unexpected argument", "an entry is no argument"},
      {{"--", "--help"}, 2, "unexpected argument '--help'", "-- ends the options"},
      {{"--help", "--version"}, 2, "unexpected argument", "one argument at most"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> argv{KORVIN_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Both standard output and standard error of the program go to the pseudo-terminal, so usage
    // errors are found on the screen just like the help text.
    Session s(argv);
    EXPECT_EQ(s.wait_exit(), e2e::ExitStatus::exited_with(c.status));
    EXPECT_TRUE(s.screen().contains(c.shows)) << s.screen().text();
  }
}

// --help and --version as written to a file, and failing, with the reason,
// when their text cannot be written.
TEST(KorvinArguments, HelpAndVersionThatCannotBeWrittenFail) {
  // Where the child's standard output goes: a temporary file, the device /dev/full, on which every
  // write fails with ENOSPC, or nowhere, with descriptor 1 closed. A pseudo-terminal cannot give
  // these conditions or keep the two streams apart, so this test starts korvin by fork and exec.
  enum class Out { File, Full, Closed };
  struct Case {
    const char* arg;
    Out out;
    int status;
    const char* ends_with;  // of standard output
    const char* err;
    const char* why;
  };
  const Case cases[] = {
      {"--help", Out::File, 0,
       "\nReport bugs to the korvin issue tracker: "
       "<maintainers@users.noreply.c-seed-16947051.example>\n",
       "", "help ends with the bug-report line"},
      {"--version", Out::File, 0,
       "korvin " KORVIN_VERSION
       "\nDedicated to the public domain under CC0 1.0 Universal (CC0-1.0).\n"
       "There is NO WARRANTY, to the extent permitted by law.\n",
       "", "version, all of it"},
      {"--version", Out::Full, 2, "", "korvin: cannot write the output: No space left on device\n",
       "version to a full device"},
      {"--help", Out::Full, 2, "", "korvin: cannot write the output: No space left on device\n",
       "help to a full device"},
      {"--version", Out::Closed, 2, "", "korvin: cannot write the output: Bad file descriptor\n",
       "version to a closed output"},
      {"--help", Out::Closed, 2, "", "korvin: cannot write the output: Bad file descriptor\n",
       "help to a closed output"},
  };
  const auto read_all = [](int fd) {
    std::string text(16384, '\0');
    // The child writes through a duplicate of this descriptor, which shares its file offset, so a
    // plain read would start at the end. pread reads from offset 0 regardless. An error gives -1
    // and so an empty string; text beyond 16384 bytes is cut.
    const ssize_t n = pread(fd, text.data(), text.size(), 0);
    text.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // mkstemp writes the chosen name over the X's, so the templates are writable arrays made anew
    // for each case.
    char out_path[] = "/tmp/korvin-stdout-XXXXXX";
    char err_path[] = "/tmp/korvin-stderr-XXXXXX";
    const int out_fd = mkstemp(out_path);
    const int err_fd = mkstemp(err_path);
    ASSERT_GE(out_fd, 0);
    ASSERT_GE(err_fd, 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (c.out == Out::Closed) {
        close(STDOUT_FILENO);
      } else if (c.out == Out::Full) {
        dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
      } else {
        dup2(out_fd, STDOUT_FILENO);
      }
      dup2(err_fd, STDERR_FILENO);
      execl(KORVIN_PATH, KORVIN_PATH, c.arg, static_cast<char*>(nullptr));
      // Reached only if exec fails. _exit leaves without running the test process's exit handlers
      // or flushing its copied buffers, and 127 matches no expected status, so the case fails.
      _exit(127);
    }
    int status = 0;
    // The files are read only after the child has ended, when its output is complete.
    waitpid(pid, &status, 0);
    const std::string out = read_all(out_fd);
    const std::string err = read_all(err_fd);
    close(out_fd);
    close(err_fd);
    // Removed before the assertions below, so that a failing case leaves no files behind.
    unlink(out_path);
    unlink(err_path);
    // WEXITSTATUS has a meaning only for a child that ended by itself; one killed by a signal
    // stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(err, c.err);
    const std::string tail = c.ends_with;
    // The size is checked first because the subtraction is unsigned and would wrap if the output
    // were shorter than the expected ending.
    EXPECT_TRUE(out.size() >= tail.size() &&
                out.compare(out.size() - tail.size(), tail.size(), tail) == 0)
        << out;
  }
}

}  // namespace

}  // namespace korvin
