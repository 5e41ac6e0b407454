// The real korvin-table binary on small files: output, messages, exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "models/iso2003.h"
#include "tests/table/expected_rows.h"

// POSIX leaves this declaration to the program. It is handed to each posix_spawn here, so a child
// has the whole environment of the test, with the PATH by which the shell commands find their
// other programs.
extern char** environ;

namespace korvin {
namespace {

// status keeps -1 when the program could not be started, was ended by a signal or ran out of time;
// a real exit status is 0 to 255. out is empty when standard output went to stdout_path or was
// closed, so checking it after such a run says nothing.
struct Result {
  int status = -1;
  std::string out, err;
};

// Binary mode keeps CR, NUL and bytes above 127 as they are, which the comparisons of whole
// outputs and pictures need. A file that cannot be opened gives an empty string and no failure of
// its own.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A fresh directory in the temporary folder, removed with all it holds when
// the test ends, passed or failed.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp writes the name it chose over the six X in place, so it needs the string's own
    // writable buffer. path_ is set after success alone; left empty, it makes SetUp fail and the
    // destructor remove nothing.
    std::string t = testing::TempDir() + "korvin-table-XXXXXX";
    if (mkdtemp(t.data()) != nullptr) path_ = t;
  }
  ~ScratchDir() {
    // The overload with an error code does not throw when a removal fails; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // A copy would name the same directory and remove it while the other object still uses it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// How standard input and output are attached: stdin_text from a file or
// through a pipe (written again and again while keep_writing), standard
// output to a file of the test's, to stdout_path, or closed.
struct How {
  bool pipe = false;
  // Has an effect together with pipe. stdin_text must not be empty then: the feeder stops when a
  // write fails, and without bytes there is no write.
  bool keep_writing = false;
  const char* stdout_path = nullptr;
  // Wins over stdout_path when both are set.
  bool close_stdout = false;
};

class TableCli : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running. With an empty directory name,
  // path() would otherwise give names in the root directory.
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()) << "cannot make a scratch directory"; }

  // An empty name gives the directory itself with a slash at its end; some tests use that as a
  // directory to read or to change to.
  std::string path(const char* name) const { return dir_.path() + "/" + name; }

  // The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
  // before a child opens it. The names stdin, stdout and stderr are used by run_program, which
  // overwrites them from run to run.
  std::string write(const char* name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }

  // Runs korvin-table in the scratch directory with args, standard input
  // from stdin_text.
  Result run(std::vector<std::string> args, const std::string& stdin_text = "",
             How how = {}) const {
    // Argument 0 is both the program to start and the name it is given; callers pass just the
    // arguments after it.
    args.insert(args.begin(), KORVIN_TABLE_BINARY);
    return run_program(std::move(args), stdin_text, how);
  }

  // Runs args[0] with the rest as its arguments, in the scratch directory.
  Result run_program(std::vector<std::string> args, const std::string& stdin_text = "",
                     How how = {}) const {
    const std::string in = write("stdin", stdin_text);
    const std::string out = how.stdout_path != nullptr ? how.stdout_path : path("stdout");
    const std::string err = path("stderr");
    int p[2] = {-1, -1};
    // Both ends close themselves on exec; the copy that adddup2 makes as descriptor 0 is the one
    // the child keeps. A child that inherited the writing end as well would hold its own input
    // open and wait forever for the end of it.
    if (how.pipe && pipe2(p, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order in which they are added, before the program is
    // executed. The change of directory makes relative names in the arguments, such as x.csv or
    // p.svg, mean files of the scratch directory.
    posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
    if (how.pipe) {
      posix_spawn_file_actions_adddup2(&actions, p[0], 0);
    } else {
      posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    }
    // With descriptor 1 closed, a write to standard output fails with the error Bad file
    // descriptor, which OutputThatCannotBeWritten expects to see reported.
    if (how.close_stdout) {
      posix_spawn_file_actions_addclose(&actions, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so these must stay unchanged until posix_spawn
    // has returned. A null pointer marks the end of the list.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Result r;
    pid_t pid;
    // posix_spawn returns an error number instead of setting errno, and it does not search PATH,
    // so args[0] must be a path, such as /bin/sh.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copy of the reading end. While that is open, a write after the
    // child has gone would not fail but fill the pipe and then block, and the feeder would not
    // end.
    if (how.pipe) close(p[0]);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argv[0];
      if (how.pipe) close(p[1]);
      return r;
    }
    std::thread feeder;
    if (how.pipe) {
      // With the signal ignored, a broken pipe shows as a write that returns -1, which is how an
      // endless feeder learns that the child has gone; by default the signal would kill the test
      // program. The setting holds for the rest of the process.
      std::signal(SIGPIPE, SIG_IGN);
      // A pipe holds a limited number of bytes, so a long text must be written while the child
      // reads and the parent watches the time. The references to stdin_text and how stay good
      // because the thread is joined before run_program returns.
      feeder = std::thread([&stdin_text, &how, w = p[1]] {
        do {
          for (std::size_t i = 0; i < stdin_text.size();) {
            const ssize_t n = ::write(w, stdin_text.data() + i, stdin_text.size() - i);
            if (n <= 0) {
              close(w);
              return;
            }
            // write may take fewer bytes than it was offered; the loop goes on from the first one
            // not yet taken.
            i += static_cast<std::size_t>(n);
          }
        } while (how.keep_writing);
        close(w);
      });
    }
    // Waiting comes before joining: an endless feeder ends when the reader is gone, and wait_for
    // sees to that even for a child that hangs, by killing it. Joined first, such a feeder would
    // hang the test.
    r.status = wait_for(pid);
    if (feeder.joinable()) feeder.join();
    r.out = how.stdout_path != nullptr || how.close_stdout ? "" : read_file(out);
    r.err = read_file(err);
    return r;
  }

 private:
  // The exit status; a run that does not end within a minute is killed and
  // fails the test rather than hanging it.
  static int wait_for(pid_t pid) {
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Polls with pauses of 1, 2, 4 and so on up to 64 ms and then of 100 ms, so a short run is
    // noticed almost at once and a long one costs about ten looks a second. steady_clock does not
    // jump when the system time is set.
    for (auto pause = std::chrono::milliseconds(1); std::chrono::steady_clock::now() < deadline;
         pause = std::min(2 * pause, std::chrono::milliseconds(100))) {
      // With WNOHANG waitpid returns 0 while the child still runs. A child ended by a signal has
      // no exit status and gives -1, which none of the tests expects.
      if (waitpid(pid, &wstatus, WNOHANG) == pid) {
        return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
      }
      std::this_thread::sleep_for(pause);
    }
    kill(pid, SIGKILL);
    // Collects the killed child, so that it does not stay behind as a zombie while later tests
    // run.
    waitpid(pid, &wstatus, 0);
    ADD_FAILURE() << "korvin-table did not end";
    return -1;
  }

  // GoogleTest makes a new fixture object for each test, so each test has a directory of its own.
  // Runs inside one test share it, and a later run finds the files of the earlier ones.
  ScratchDir dir_;
};

// The columns of a plain row in their fixed order. Tests build longer headers from it by cutting
// the last character, the line end, and adding the carried names, so it must end in a single line
// feed.
const std::string kHeader =
    "beta,diameter,reynolds,measured,cd_api1990,cd_api1985,cd_asme1984,cd_iso2003,"
    "residual_api1990,residual_api1985,residual_asme1984,residual_iso2003,status_api1990,"
    "status_api1985_asme1984,limits_api1990,limits_api1985,limits_asme1984,limits_iso2003,"
    "uncertainty_iso2003\n";
// The row of the start-up values without a measured Cd: the measured field and the four residuals
// are empty, both statuses are 0, no limit is passed and the uncertainty is 0.5. The ISO value is
// computed by iso_cd when the tests start, while the other three Cds are fixed texts.
const std::string kStartUpRow = "0.35,4.00001,200000,,0.5998782,0.5994906,0.599984," +
                                shortest(iso_cd(0.35, 4.00001, 2e5)) + ",,,,,0,0,,,,,0.5\n";
// A residual is (measured - Cd) x 100 / measured: (0.64 - 0.63853824) x 100 / 0.64 = 0.2284. The
// bore is 0.6 x 0.5 = 0.3 in, or 7.62 mm, below the bore limits named in the row, and the
// uncertainty is empty outside the ISO limits.
const std::string kSmallDRow =
    "0.6,0.5,10000,0.64,0.63853824,0.6303052,0.6203034," + shortest(iso_cd(0.6, 0.5, 1e4)) +
    ",0.22839755,1.5148149,3.0775928," + shortest((0.64 - iso_cd(0.6, 0.5, 1e4)) * 100 / 0.64) +
    ",0,0,D<2in;d<0.45in,D<1.667in,D<50mm;d<12.5mm,D<50mm;d<12.5mm,\n";

TEST_F(TableCli, GoodRows) {
  // A row may have three or four fields, also within one file, and the input needs no header: the
  // fields are then taken by position. The given numbers come back as they were written.
  const Result r = run({write("good.csv", "0.35,4.00001,200000\n0.6,0.5,10000,0.64\n")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kHeader + kStartUpRow + kSmallDRow);
  EXPECT_EQ(r.err, "");
}

TEST_F(TableCli, HeaderCommentsBlankLinesAndCrlf) {
  // The same two rows, dressed with a comment, a header, a blank line, CRLF ends and blanks around
  // the fields, must give the same bytes as the plain file. So the output has bare line feeds and
  // numbers without blanks, whatever the input had.
  const Result r = run({write("headed.csv",
                              "# flange taps\r\nbeta, diameter, reynolds, measured\r\n\r\n"
                              " 0.35 , 4.00001 , 200000 \r\n0.6,0.5,10000,0.64\r\n")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kHeader + kStartUpRow + kSmallDRow);
  EXPECT_EQ(r.err, "");
}

TEST_F(TableCli, BadRowAmongGoodOnes) {
  // A bad row costs an exit status of 1 and a message with its line in the input, counted from 1,
  // but the rows on both sides of it are still written.
  const Result r = run({write("bad.csv", "0.35,4.00001,200000\n0.6,0.5\n0.6,0.5,10000,0.64\n")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kHeader + kStartUpRow + kSmallDRow);
  EXPECT_EQ(r.err,
            "korvin-table: line 2: expected 3 or 4 fields (beta,diameter,reynolds[,measured]), "
            "found 2\n");
}

TEST_F(TableCli, RejectedEquationsLeaveEmptyFields) {
  const Result r = run({write("rejected.csv", "1.2,2,1e5\n0.35,4,99.99,0.6\n0.999,6e35,1e5\n")});
  EXPECT_EQ(r.status, 0);
  // The beginnings of the three output rows. A row that equations refuse is still a good row with
  // exit status 0: its Cds are empty, and the status columns hold the code, 103 for a beta of 1.2.
  const std::string lines[] = {
      "1.2,2,1e5,,,,,,,,,,103,103,beta>0.75,beta>0.7,beta>0.75,beta>0.75,",
      "0.35,4,99.99,0.6,,,,",  // ISO evaluates below Re 100 all the same
      "0.999,6e35,1e5,,0.45024258,,,",
  };
  // The position stands on the first character of a row: first behind the header, then behind each
  // row compared. That it ends at the size of the output proves that nothing follows the third
  // row.
  std::size_t at = r.out.find('\n') + 1;
  for (const std::string& line : lines) {
    EXPECT_EQ(r.out.compare(at, line.size(), line), 0) << r.out;
    at = r.out.find('\n', at) + 1;
  }
  EXPECT_EQ(at, r.out.size());
  EXPECT_EQ(r.err, "");
}

TEST_F(TableCli, SummaryOverFourEquations) {
  // The third row has no measured Cd and adds nothing, hence the count of 2. For api1990 the
  // residuals are 1.1732787 and 0.22839755: their mean is 0.7008381, and the deviation divides by
  // n - 1, so it is their difference 0.9448812 over the square root of 2, 0.6681319.
  const Result r =
      run({"--summary", "-"}, "0.35,4.00001,200000,0.607\n0.6,0.5,10000,0.64\n0.55,1.939,2.5e6\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("equation,count,mean,stddev,min,max,rms\n"
                        "api1990,2,0.7008381,0.6681319,0.22839755,1.1732787,",
                        0),
            0u)
      << r.out;
  // One header line and one line for each of the four equations.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5);
  EXPECT_NE(r.out.find("\niso2003,2,"), std::string::npos) << r.out;
}

TEST_F(TableCli, InsideLimitsAndMillimetres) {
  // 101.6 mm is 4 in exactly: the Cds of 4 in, not of 4.00001.
  const std::string rows = "0.35,101.6,200000\n0.6,12.7,10000,0.64\n";
  // 12.7 mm is 0.5 in, so the second row breaks a limit of each equation. --inside-limits then
  // leaves out its Cds, residuals and uncertainty, while the measured Cd, the two statuses and the
  // texts of the limits remain and say why.
  const Result mm = run({"--inside-limits", "--units=mm", "-"}, rows);
  EXPECT_EQ(mm.status, 0);
  // Cuts the 13 characters of beta,diameter from the front of kHeader and puts the name with its
  // unit there.
  const std::string mm_header = "beta,diameter_mm" + kHeader.substr(13);
  EXPECT_EQ(mm.out, mm_header + "0.35,101.6,200000,,0.5998782,0.5994906,0.599984," +
                        shortest(iso_cd(0.35, 4, 2e5)) + ",,,,,0,0,,,,,0.5\n" +
                        "0.6,12.7,10000,0.64,,,,,,,,,0,0,D<2in;d<0.45in,D<1.667in,"
                        "D<50mm;d<12.5mm,D<50mm;d<12.5mm,\n");
  const Result separate = run({"--inside-limits", "--units", "mm"}, rows);
  EXPECT_EQ(separate.out, mm.out);
  const Result in = run({"--units=in"}, "0.35,4.00001,200000\n");
  EXPECT_EQ(in.out, kHeader + kStartUpRow);
  // With its single row outside the limits an equation has a count of 0, and the other figures are
  // empty rather than 0 or a NaN.
  const Result summary = run({"--inside-limits", "--summary"}, "0.6,0.5,10000,0.64\n");
  EXPECT_EQ(summary.out,
            "equation,count,mean,stddev,min,max,rms\n"
            "api1990,0,,,,,\napi1985,0,,,,,\nasme1984,0,,,,,\niso2003,0,,,,,\n");
}

TEST_F(TableCli, StandardInputWithoutFile) {
  // The last line needs no line end to count as a row.
  const Result r = run({}, "0.35,4.00001,200000");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kHeader + kStartUpRow);
}

TEST_F(TableCli, UnreadableFile) {
  // An input that cannot be opened gives exit status 2 and no output at all, not even the header.
  const Result missing = run({path("missing.csv")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "korvin-table: cannot read " + path("missing.csv") + ": No such file or directory\n");
  // A directory exists and yet has no bytes to read. The test holds the run to the words cannot
  // read and leaves the system's reason open.
  const Result directory = run({path("")});
  EXPECT_EQ(directory.status, 2);
  EXPECT_NE(directory.err.find("cannot read"), std::string::npos) << directory.err;
}

TEST_F(TableCli, UsageErrors) {
  // The file exists and its row is good, so the refusals come from the options alone.
  write("x.csv", "0.35,4,2e5\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
    const char* why;
  };
  const std::string kTry = "Try 'korvin-table --help'.\n";
  const Case cases[] = {
      {{"--frobnicate", "x.csv"}, "korvin-table: unrecognized option '--frobnicate'\n", "unknown"},
      {{"-z", "x.csv"}, "korvin-table: invalid option -- 'z'\n", "unknown short option"},
      {{"--units"}, "korvin-table: option '--units' requires an argument\n", "no unit"},
      {{"--units=cm", "x.csv"}, "korvin-table: unknown unit 'cm' (in or mm)\n", "bad unit"},
      {{"--summary=yes", "x.csv"},
       "korvin-table: option '--summary' doesn't allow an argument\n",
       "argument to a flag"},
      {{"x.csv", "x.csv"}, "korvin-table: more than one FILE given\n", "two files"},
      {{"--taps=pipe", "x.csv"},
       "korvin-table: unknown taps 'pipe' (flange, corner or D-D/2)\n",
       "bad taps"},
      {{"--expansibility=1989", "x.csv"},
       "korvin-table: unknown expansibility '1989' (2003 or 1991)\n",
       "bad expansibility form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err + kTry);
  }
}

TEST_F(TableCli, OptionsAfterTheFileAndTheEndOfOptions) {
  write("x.csv", "0.35,4.00001,200000,0.6\n");
  const Result after = run({"x.csv", "--summary"});
  EXPECT_EQ(after.status, 0);
  EXPECT_EQ(after.out.rfind("equation,", 0), 0u) << "options may follow the file";
  // A file whose name looks like an option. The child finds it by this relative name because it
  // runs in the scratch directory. Behind -- the name is a file, while a lone - still means
  // standard input.
  write("--summary", "0.35,4.00001,200000\n");
  const Result ended = run({"--", "--summary"});
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.out, kHeader + kStartUpRow) << "after --, --summary is a file";
  const Result dash = run({"--", "-"}, "0.35,4.00001,200000\n");
  EXPECT_EQ(dash.out, kHeader + kStartUpRow) << "- is standard input";
}

TEST_F(TableCli, HelpAndVersion) {
  const Result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // rfind with position 0 can match at the start alone, so a result of 0 says that the text begins
  // with this line. The same form is used for other beginnings below.
  EXPECT_EQ(help.out.rfind("Usage: korvin-table [OPTION]... [FILE]\n", 0), 0u);
  for (const char* text : {"--inside-limits", "--units=UNIT", "cd_iso2003", "limits_iso2003",
                           "uncertainty_iso2003", "root mean square", "--format=F", "--plot=FILE",
                           "--plot-by=COLUMN", "--plot-x=AXIS", "--jobs=N"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  const std::string bugs =
      "\nReport bugs to the korvin issue tracker: "
      "<maintainers@users.noreply.c-seed-16947051.example>\n";
  // Without this stop, a text shorter than the last lines expected would make the subtraction
  // below wrap around.
  ASSERT_GE(help.out.size(), bugs.size());
  EXPECT_EQ(help.out.substr(help.out.size() - bugs.size()), bugs);
  const Result version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "korvin-table " KORVIN_VERSION
                         "\n"
                         "Dedicated to the public domain under CC0 1.0 Universal (CC0-1.0).\n"
                         "There is NO WARRANTY, to the extent permitted by law.\n");
}

// Output that cannot be written: a full device, or no standard output at all.
TEST_F(TableCli, OutputThatCannotBeWritten) {
  write("x.csv", "0.35,4.00001,200000\n");
  struct Case {
    std::vector<std::string> args;
    How to;
    const char* error;
    const char* why;
  };
  // /dev/full is the Linux device that refuses writes for lack of space. Rows, summary, help and
  // version are tried in turn, since none of them may end in success when its text was lost: the
  // status is 2 and there is one message.
  const Case cases[] = {
      {{"x.csv"},
       How{.stdout_path = "/dev/full"},
       "No space left on device",
       "rows to a full device"},
      {{"--summary", "x.csv"},
       How{.stdout_path = "/dev/full"},
       "No space left on device",
       "summary"},
      {{"--help"}, How{.stdout_path = "/dev/full"}, "No space left on device", "help"},
      {{"--version"}, How{.stdout_path = "/dev/full"}, "No space left on device", "version"},
      {{"x.csv"}, How{.close_stdout = true}, "Bad file descriptor", "rows, closed"},
      {{"--help"}, How{.close_stdout = true}, "Bad file descriptor", "help, closed"},
      {{"--version"}, How{.close_stdout = true}, "Bad file descriptor", "version, closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result r = run(c.args, "", c.to);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("korvin-table: cannot write the output: ") + c.error + "\n");
  }
  std::string many;
  // At 20 bytes a line this is 400,000 bytes of input, against the single row of the cases above.
  // One message must come out, although more than one write could fail.
  for (int i = 0; i < 20000; ++i) many += "0.35,4.00001,200000\n";
  const Result big = run({"-"}, many, How{.stdout_path = "/dev/full"});
  EXPECT_EQ(big.status, 2) << "a failure while the rows stream, before the end";
  EXPECT_EQ(big.err, "korvin-table: cannot write the output: No space left on device\n");
}

TEST_F(TableCli, ExampleDataSet) {
  const Result r = run({KORVIN_SOURCE_DIR "/examples/calibration.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind(kHeader, 0), 0u);
  EXPECT_GT(std::count(r.out.begin(), r.out.end(), '\n'), 5);
}

// The raw example: every row reduced, the units of its header read, exit 0;
// as the README shows its first row.
TEST_F(TableCli, RawExampleDataSet) {
  const Result r = run({KORVIN_SOURCE_DIR "/examples/raw-calibration.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("beta,diameter_mm,reynolds,measured,bore_mm,epsilon,cd_api1990,", 0), 0u)
      << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 10);
  // The line feed in front ties the match to the start of a row. The beta is computed from the two
  // diameters, 50.8 / 102.26 = 0.49677, and the epsilon behind the bore is 1.
  EXPECT_NE(r.out.find("\n0.49677293174261683,102.26,24852.300966913477,0.6104757554142871,50.8,"
                       "1,"),
            std::string::npos);
}

// A header that names an unknown unit stops the run before any row.
TEST_F(TableCli, UnknownUnitInTheHeader) {
  // The unit decides what the whole column means, so an unknown one cannot be passed over row by
  // row: the status is 2 and not even the output header is written. The message names both the
  // unit and the column as the header spells them.
  const Result r = run({}, "qm [scfh],dp,rho1,mu,bore,diameter\n1,1e4,1000,1e-3,2,4\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "korvin-table: line 1: unknown unit 'scfh' in column 'qm [scfh]'\n");
}

std::string fixture(const char* name) {
  return std::string(KORVIN_SOURCE_DIR "/tests/table/fixtures/") + name;
}

// The lines of a text, each without its '\n'.
std::vector<std::string> lines_of(const std::string& text) {
  // getline drops the line feed and keeps a CR. A text that ends in a line feed gives no empty
  // last line, so the size of the result is the number of lines.
  std::vector<std::string> lines;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// Files as other tools write them give the rows of the same points written
// plainly (beta,diameter,reynolds[,measured], no header, the numbers as that
// tool writes them, with a decimal point), with the carried columns after
// them. Each fixture is made by hand as its writer writes (the pandas ones
// checked against pandas 1.5): pandas' to_csv (by default, QUOTE_ALL,
// sep=';' with decimal=',', sep='\\t') and to_json(orient='records',
// lines=True); R's write.csv, write.csv2 and write.table(sep='\\t'); a
// spreadsheet's CSV, LibreOffice's German CSV (semicolons, decimal commas,
// CRLF), Excel's CSV with its sep= first line; Miller's TSV.
TEST_F(TableCli, FilesAsOtherToolsWriteThem) {
  // The same three points as three kinds of writers spell the numbers: 200000, 200000.0 and 2e+05.
  // The output repeats the numbers as they were written, so each file has to be compared with
  // points in its own spelling.
  const std::string points =
      "0.35,4.026,200000,0.5995\n0.5,4.026,1000000\n0.6,7.981,300000,0.6068\n";
  const std::string pandas_points =
      "0.35,4.026,200000.0,0.5995\n0.5,4.026,1000000.0\n0.6,7.981,300000.0,0.6068\n";
  const std::string r_points = "0.35,4.026,2e+05,0.5995\n0.5,4.026,1e+06\n0.6,7.981,3e+05,0.6068\n";
  // carried_names is the tail of the header and carried holds the tail of each row, both without
  // the comma that joins them on. Names that begin with a comma have a first column with an empty
  // name, as an index or a column of row numbers has.
  struct Case {
    const char* file;
    std::string plain;
    const char* carried_names;
    std::vector<std::string> carried;
    const char* why;
  };
  const std::string tap_b = "\"run 3, tap \"\"B\"\"\"";
  const std::string tab_b = "\"run 3\ttap \"\"B\"\"\"";
  // In the texts with an umlaut the literal is broken behind its bytes, since a hex escape goes on
  // as long as hex digits follow, and the f of the next syllable is one.
  const Case cases[] = {
      {"pandas_quote_all.csv",
       pandas_points,
       ",point",
       {"0,A1", "1,A2", "2," + tap_b},
       "pandas, QUOTE_ALL: every field quoted, the index column named \"\""},
      {"pandas_default.csv",
       pandas_points,
       ",point",
       {"0,A1", "1,A2", "2," + tap_b},
       "pandas by default: an empty Cd, a point name quoted for its comma"},
      {"r_write_csv.csv",
       r_points,
       ",id",
       {"1,A1", "2,A2", "3," + tap_b},
       "R's write.csv: quoted header, NA for no Cd, row names"},
      {"spreadsheet.csv",
       points,
       "Point,Note",
       {"P1,\"upstream, tap B\"", "P2,", "P3,\"5\"\" pipe, \"\"new\"\" plate\""},
       "a spreadsheet: BOM, CRLF, names in capitals, quoted commas, empty rows at the end"},
      {"cr_only.csv", points, "", {"", "", ""}, "CR-only line ends and a header"},
      {"reordered.csv",
       "0.35,4.026,200000\n0.5,4.026,1000000\n",
       "id,date",
       {"A1,2026-03-01", "A2,2026-03-02"},
       "columns in another order, an id and a date carried"},
      {"pandas_semicolon_decimal_comma.csv",
       pandas_points,
       "point",
       {"A1", "A2", "\"run 3; tap \"\"B\"\"\""},
       "pandas sep=';', decimal=','"},
      {"r_write_csv2.csv",
       r_points,
       ",id",
       {"1,A1", "2,A2", "3," + tap_b},
       "R's write.csv2: semicolons, decimal commas, NA"},
      {"libreoffice_german.csv",
       points,
       "Bemerkung",
       {"Blende gepr\xC3\xBC"
        "ft",
        "", "Stutzen; neu"},
       "LibreOffice's German CSV: semicolons, decimal commas, CRLF, an umlaut"},
      {"excel_sep_line.csv", points, "", {"", "", ""}, "Excel's sep=; first line"},
      {"pandas_tab.tsv",
       pandas_points,
       ",point",
       {"0,A1", "1,A2", "2," + tab_b},
       "pandas sep='\\t': a field with a tab quoted"},
      {"r_write_table.tsv",
       r_points,
       "id",
       {"A1", "A2", tap_b},
       "R's write.table sep='\\t': quoted texts, \\\" for a quote, NA"},
      {"miller.tsv", points, "point", {"A1", "A2", tab_b}, "Miller's TSV: a tab written \\t"},
      {"pandas_records.jsonl",
       pandas_points,
       "point",
       {"A/1",
        "gepr\xC3\xBC"
        "ft",
        tap_b},
       "pandas JSON Lines: null, an escaped '/', a \\u escape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The output for the plain points is the model: the file must give the same rows with the
    // carried fields behind them. Whether the computed numbers are right is left to other tests;
    // this one holds that the way a file is written does not change them.
    const Result plain = run({}, c.plain);
    ASSERT_EQ(plain.status, 0);
    const std::vector<std::string> rows = lines_of(plain.out);
    // Guards the index i + 1 into the rows below, and catches a case that lists too few or too
    // many carried tails.
    ASSERT_EQ(rows.size(), c.carried.size() + 1);
    // The first character of the names tells whether there are carried columns at all; without
    // them no comma is added to the header or to a row.
    std::string expected = rows[0] + (*c.carried_names ? "," : "") + c.carried_names + "\n";
    for (std::size_t i = 0; i < c.carried.size(); ++i) {
      expected += rows[i + 1] + (*c.carried_names ? "," + c.carried[i] : "") + "\n";
    }
    const Result r = run({fixture(c.file)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
  }
}

// A quoted line break is refused where the quote opens; the line after it is
// read on its own, as every line is.
TEST_F(TableCli, QuotedLineBreakIsRefused) {
  const Result r =
      run({}, "beta,diameter,reynolds,note\n0.35,4,2e5,\"two\nlines\"\n0.6,0.5,1e4,ok\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "korvin-table: line 2: field 4 opens a quote that does not close on its line (a line "
            "break inside quotes is not accepted)\n"
            "korvin-table: line 3: expected 4 fields, as the header names, found 1\n");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << "the header and the last row";
}

// diameter_mm in the header: 101.6 mm gives exactly the Cds of 4 in.
TEST_F(TableCli, DiameterInMillimetres) {
  // The same point given in inches is the model. The two replacements change the name and the
  // value of the diameter and nothing else; 14 and 8 are the lengths of the texts searched for.
  const Result inches = run({}, "0.35,4,200000,0.6\n");
  const Result mm = run({}, "Beta,Diameter_mm,Reynolds,Measured\n0.35,101.6,200000,0.6\n");
  EXPECT_EQ(mm.status, 0);
  EXPECT_EQ(mm.err, "");
  // The same row with the diameter as it was given, in its own column.
  std::string expected = inches.out;
  expected.replace(expected.find("beta,diameter,"), 14, "beta,diameter_mm,");
  expected.replace(expected.find("\n0.35,4,"), 8, "\n0.35,101.6,");
  EXPECT_EQ(mm.out, expected);
}

TEST_F(TableCli, MistypedFirstRowIsReportedWithItsLine) {
  // The first line has a letter O where a zero belongs. It must be reported as a bad row and not
  // be taken for a header, which would drop the row without a message. The line with nan is bad in
  // another way: its beta counts as missing.
  const Result r = run({fixture("mistyped_first_row.csv")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "korvin-table: line 1: beta \"O.55\" is not a number\n"
            "korvin-table: line 2: beta is missing (\"nan\")\n");
  // The pipe is 1.939 in or 49.25 mm wide: under 2 in and under 50 mm, but over the 1.667 in of
  // API 1985, whose field of limits is therefore empty. The bore, 0.55 x 1.939 = 1.066 in, passes
  // no limit.
  const double iso = iso_cd(0.55, 1.939, 2.5e6);
  EXPECT_EQ(r.out, kHeader + "0.55,1.939,2500000,0.607,0.60506,0.6068322,0.6046134," +
                       shortest(iso) + ",0.3196066,0.027642023,0.39317462," +
                       shortest((0.607 - iso) * 100 / 0.607) + ",0,0,D<2in,,D<50mm,D<50mm,\n");
}

// What stops the run before any row: exit 2, one message, nothing written.
TEST_F(TableCli, InputRefusedAsAWhole) {
  std::string utf16le = "\xFF\xFE";
  std::string utf16_unmarked;
  for (const char c : std::string("beta,diameter,reynolds\n0.35,4,2e5\n")) {
    // For ASCII text UTF-16 puts a zero byte beside each character: behind it in the little-endian
    // form, before it in the big-endian one. The second text has no byte order mark, so it has to
    // be known by its zeros.
    utf16le += std::string{c, '\0'};
    utf16_unmarked += std::string{'\0', c};
  }
  struct Case {
    std::string input;
    const char* message;
    const char* why;
  };
  // Texts with zero bytes are built with an explicit length, since a plain literal would end at
  // the first zero. The literal of the xz case is broken behind its first byte because the 7 that
  // follows would be read as part of the hex escape.
  const Case cases[] = {
      {utf16le,
       "the input is UTF-16 text; korvin-table reads UTF-8 or ASCII text (convert it first, e.g. "
       "iconv -f UTF-16 -t UTF-8)",
       "UTF-16 with its mark, as Windows tools save \"Unicode text\""},
      {utf16_unmarked,
       "the input is UTF-16 text; korvin-table reads UTF-8 or ASCII text (convert it first, e.g. "
       "iconv -f UTF-16 -t UTF-8)",
       "UTF-16 big-endian without a mark"},
      {std::string("PK\x03\x04\x14\0\x06\0", 8) + "0.35,4,2e5\n",
       "the input is a zip archive; korvin-table reads gzip itself, but this must be unpacked "
       "first, e.g. unzip -p FILE | korvin-table",
       "a zip file (xlsx)"},
      {std::string("\x28\xB5\x2F\xFD\x04\0", 6),
       "the input is zstd-compressed; korvin-table reads "
       "gzip itself, but this must be unpacked first, e.g. zstd -dc FILE | korvin-table",
       "zstd"},
      {std::string("\xFD"
                   "7zXZ\0\0",
                   7),
       "the input is xz-compressed; korvin-table reads "
       "gzip itself, but this must be unpacked first, e.g. xz -dc FILE | korvin-table",
       "xz"},
      {"beta,diameter,reynolds\n# D in \xB5m? no: in\n0.35,4,2e5\n",
       "the input is not UTF-8 text (line 2 holds the byte 0xB5); korvin-table reads UTF-8 or "
       "ASCII text (convert it first, e.g. iconv -f WINDOWS-1252 -t UTF-8)",
       "Latin-1 text"},
      {"id,reynolds,diameter\nA,2e5,4\n",
       "line 1: the header has no column for beta (it needs beta, diameter and reynolds; measured "
       "is optional); its columns are: id, reynolds, diameter; beta may be named beta, b, "
       "beta_ratio, diameter_ratio, d/D, or any name given with --columns "
       "FIELD=NAME",
       "a header without beta, with the names found and those accepted"},
      {"\n# points\nBeta,B,diameter,reynolds\n0.35,0.35,4,2e5\n",
       "line 3: the header names beta twice (columns 1 and 2)", "a column named twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result r = run({}, c.input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "korvin-table: " + std::string(c.message) + "\n");
    // The same bytes once more, now repeated without end through a pipe. The refusal must come
    // from the start of the input, with the same message: a program that first read to the end
    // would run into the time limit of wait_for.
    SCOPED_TRACE("from a pipe that stays open");
    const Result open = run({}, c.input, {.pipe = true, .keep_writing = true});
    EXPECT_EQ(open.status, 2);
    EXPECT_EQ(open.out, "");
    EXPECT_EQ(open.err, r.err);
  }
}

// Bytes without a line end are checked as soon as the first 4 KiB are in:
// an endless stream of them is refused at once, not read to its end.
TEST_F(TableCli, EndlessInputWithoutLineEndsIsRefusedAtOnce) {
  // NUL bytes only read as wide text with every high byte zero.
  const std::string nul =
      "korvin-table: the input is UTF-32 text; korvin-table reads UTF-8 or ASCII text (convert "
      "it first, e.g. iconv -f UTF-32 -t UTF-8)\n";
  // So short an input ends before 4 KiB are in, so the check has to be made at the end of the
  // input as well.
  EXPECT_EQ(run({}, std::string(10, '\0')).err, nul) << "as a short file of them";
  const Result zero = run({"/dev/zero"});
  EXPECT_EQ(zero.status, 2);
  EXPECT_EQ(zero.err, nul);
  // The feeder sends 1000 bytes at a time, so the first 4 KiB are complete with the fifth piece;
  // the check must not depend on getting them in one read.
  const Result pipe = run({}, std::string(1000, '\0'), {.pipe = true, .keep_writing = true});
  EXPECT_EQ(pipe.status, 2);
  EXPECT_EQ(pipe.err, nul);
  // The mark has to be enough here: the bytes behind it hold none of the zeros by which the
  // unmarked form is known.
  const Result utf16 =
      run({}, "\xFF\xFE" + std::string(999, 'x'), {.pipe = true, .keep_writing = true});
  EXPECT_EQ(utf16.status, 2);
  EXPECT_EQ(utf16.err.rfind("korvin-table: the input is UTF-16 text", 0), 0u) << utf16.err;
}

// A first line over the limit may be the header: the columns cannot be
// known, so the run stops rather than read the rows by position.
TEST_F(TableCli, HeaderLongerThanTheLimitStops) {
  // The columns stand in another order than the one used without a header. Read by position, the
  // row would take 0.6 as beta and 0.35 as the measured Cd, both believable and both wrong.
  std::string header = "measured,diameter,reynolds,beta";
  std::string row = "0.6,4,2e5,0.35";
  // Adds columns until the header has more than 65536 characters, and one field to the row for
  // each, so that the length is all that is wrong with the input.
  for (int i = 0; header.size() <= 65536; ++i) {
    header += ",c" + std::to_string(i);
    row += ",x";
  }
  const std::string message =
      "korvin-table: line 2: line is longer than 65536 characters, where the header or the first "
      "row stands\n";
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "pipe" : "file");
    const Result r = run({}, "# calibration\n" + header + "\n" + row + "\n", {.pipe = pipe});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, message);
  }
}

TEST_F(TableCli, FormatsOfTheRows) {
  // The first row carries a comma, the second a tab, a backslash and quotes. Each of these is
  // special in at least one of the three formats and plain in another. The id stands first in the
  // input and last in the output, where carried columns go.
  const std::string input =
      "id,beta,diameter,reynolds,measured\n"
      "\"a,b\",0.35,4.00001,200000,\n"
      "\"tab\there \\ \"\"q\"\"\",1.2,2,1e5,0.6\n";
  struct Case {
    const char* format;
    std::string expected;
    const char* why;
  };
  const std::string iso = shortest(iso_cd(0.35, 4.00001, 2e5));
  // Cutting the last character takes the line end off the header and the row, so that the carried
  // column can follow. Empty fields stay empty in CSV and TSV and become null in JSON Lines, while
  // an input number keeps its spelling: 1e5 is 1e5 in all three.
  const Case cases[] = {
      {"csv",
       kHeader.substr(0, kHeader.size() - 1) + ",id\n" +
           kStartUpRow.substr(0, kStartUpRow.size() - 1) + ",\"a,b\"\n" +
           "1.2,2,1e5,0.6,,,,,,,,,103,103,beta>0.75,beta>0.7,beta>0.75,beta>0.75,,"
           "\"tab\there \\ \"\"q\"\"\"\n",
       "CSV quotes a carried field only where it must"},
      {"tsv",
       "beta\tdiameter\treynolds\tmeasured\tcd_api1990\tcd_api1985\tcd_asme1984\tcd_iso2003\t"
       "residual_api1990\tresidual_api1985\tresidual_asme1984\tresidual_iso2003\tstatus_api1990\t"
       "status_api1985_asme1984\tlimits_api1990\tlimits_api1985\tlimits_asme1984\tlimits_iso2003\t"
       "uncertainty_iso2003\tid\n"
       "0.35\t4.00001\t200000\t\t0.5998782\t0.5994906\t0.599984\t" +
           iso +
           "\t\t\t\t\t0\t0\t\t\t\t\t0.5\ta,b\n"
           "1.2\t2\t1e5\t0.6\t\t\t\t\t\t\t\t\t103\t103\tbeta>0.75\tbeta>0.7\tbeta>0.75\t"
           "beta>0.75\t\ttab\\there \\\\ \"q\"\n",
       "TSV escapes a tab and a backslash inside a field"},
      {"jsonl",
       "{\"beta\":0.35,\"diameter\":4.00001,\"reynolds\":200000,\"measured\":null,"
       "\"cd_api1990\":0.5998782,\"cd_api1985\":0.5994906,\"cd_asme1984\":0.599984,"
       "\"cd_iso2003\":" +
           iso +
           ",\"residual_api1990\":null,\"residual_api1985\":null,\"residual_asme1984\":null,"
           "\"residual_iso2003\":null,\"status_api1990\":0,\"status_api1985_asme1984\":0,"
           "\"limits_api1990\":null,\"limits_api1985\":null,\"limits_asme1984\":null,"
           "\"limits_iso2003\":null,\"uncertainty_iso2003\":0.5,\"id\":\"a,b\"}\n"
           "{\"beta\":1.2,\"diameter\":2,\"reynolds\":1e5,\"measured\":0.6,\"cd_api1990\":null,"
           "\"cd_api1985\":null,\"cd_asme1984\":null,\"cd_iso2003\":null,\"residual_api1990\":null,"
           "\"residual_api1985\":null,\"residual_asme1984\":null,\"residual_iso2003\":null,"
           "\"status_api1990\":103,\"status_api1985_asme1984\":103,\"limits_api1990\":\"beta>0."
           "75\","
           "\"limits_api1985\":\"beta>0.7\",\"limits_asme1984\":\"beta>0.75\","
           "\"limits_iso2003\":\"beta>0.75\",\"uncertainty_iso2003\":null,"
           "\"id\":\"tab\\there \\\\ \\\"q\\\"\"}\n",
       "JSON Lines: numbers, null for empty, strings for the limits and carried texts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result r = run({"--format", c.format}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.expected);
  }
  const Result joined = run({"--format=tsv"}, input);
  EXPECT_EQ(joined.out, cases[1].expected) << "--format=F as well as --format F";
}

TEST_F(TableCli, SummaryFollowsTheFormat) {
  const std::string input = "0.35,4.00001,200000,0.607\n0.6,0.5,10000,0.64\n";
  const Result tsv = run({"--summary", "--format", "tsv"}, input);
  EXPECT_EQ(tsv.status, 0);
  EXPECT_EQ(tsv.out.substr(0, tsv.out.find('\n')), "equation\tcount\tmean\tstddev\tmin\tmax\trms");
  const Result jsonl = run({"--format", "jsonl", "--summary"}, input);
  EXPECT_EQ(jsonl.status, 0);
  const std::vector<std::string> lines = lines_of(jsonl.out);
  // The JSON form has no header line, as each object names its own figures.
  ASSERT_EQ(lines.size(), 4u) << "one object per equation";
  // Ends right behind the key rms, so that strtod below starts on its number.
  const std::string first =
      "{\"equation\":\"api1990\",\"count\":2,\"mean\":0.7008381,\"stddev\":0.6681319,"
      "\"min\":0.22839755,\"max\":1.1732787,\"rms\":";
  EXPECT_EQ(lines[0].substr(0, first.size()), first);
  // The root mean square of the two residuals.
  const double rms = std::strtod(lines[0].c_str() + first.size(), nullptr);
  // sqrt((0.0521654 + 1.3765829) / 2) is about 0.8452. The tolerance allows for the two residuals
  // being rounded texts here.
  EXPECT_NEAR(rms, std::sqrt((0.22839755 * 0.22839755 + 1.1732787 * 1.1732787) / 2), 1e-6);
  const std::string iso = "{\"equation\":\"iso2003\",\"count\":2,";
  EXPECT_EQ(lines[3].substr(0, iso.size()), iso);
}

TEST_F(TableCli, BadFormat) {
  // A good row is on standard input, so the empty output shows that the run stops at the option.
  // Both faults end with the hint at --help, like the other faults of usage.
  const Result unknown = run({"--format", "xlsx"}, "0.35,4,2e5\n");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(
      unknown.err,
      "korvin-table: unknown format 'xlsx' (csv, tsv or jsonl)\nTry 'korvin-table --help'.\n");
  const Result missing = run({"--format"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "korvin-table: option '--format' requires an argument\nTry 'korvin-table --help'.\n");
}

// JSON Lines as a JSON parser reads them (python3's json module): every line
// an object with the columns in order, numbers as numbers, texts as strings,
// control characters escaped. A line with a byte that is no UTF-8, past the
// start that is checked as a whole, is rejected, never copied out.
TEST_F(TableCli, JsonLinesReadBackByAJsonParser) {
  // A skip keeps the tests usable where Python is not installed, and shows in the report that this
  // one was not made.
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/python3";
  std::string input = "beta,diameter,reynolds,measured,note\n";
  while (input.size() < 5000) input += "                                        \n";
  input += "0.35,4.00001,200000,,\"bell\x07 \"\"quoted\"\" \\ caf\xC3\xA9\"\n";
  input += "0.6,0.5,10000,0.64,\"latin \xE9 here\"\n";
  input += "1.2,2,1e5,NA,\n";
  const Result table = run({"--format", "jsonl", "-"}, input);
  ASSERT_EQ(table.status, 1) << table.err;
  EXPECT_EQ(table.err,
            "korvin-table: line 125: the line is not UTF-8 text (the byte 0xE9 at byte 27 of the "
            "line); korvin-table reads UTF-8 or ASCII text (convert it first, e.g. iconv -f "
            "WINDOWS-1252 -t UTF-8)\n");
  // An assertion that fails ends the script with a status other than 0. list(row) gives the keys
  // in their order, and type() is used for the values because isinstance would let a boolean pass
  // as an int. The last piece of the split is the empty one behind the final line feed and is
  // dropped.
  const char* const script =
      "import json, sys\n"
      "names = ['beta', 'diameter', 'reynolds', 'measured', 'cd_api1990', 'cd_api1985',\n"
      "         'cd_asme1984', 'cd_iso2003', 'residual_api1990', 'residual_api1985',\n"
      "         'residual_asme1984', 'residual_iso2003', 'status_api1990',\n"
      "         'status_api1985_asme1984', 'limits_api1990', 'limits_api1985',\n"
      "         'limits_asme1984', 'limits_iso2003', 'uncertainty_iso2003', 'note']\n"
      "for line in sys.stdin.buffer.read().decode('utf-8').split('\\n')[:-1]:\n"
      "    row = json.loads(line)\n"
      "    assert list(row) == names, list(row)\n"
      "    for n in names[:-1]:\n"
      "        kinds = (str,) if n.startswith('limits_') else (int, float)\n"
      "        assert row[n] is None or type(row[n]) in kinds, (n, row[n])\n"
      "    assert isinstance(row['note'], str)\n"
      "    print(json.dumps([row['beta'], row['measured'], row['cd_api1990'],\n"
      "                      row['status_api1990'], row['note']]))\n";
  const Result parsed = run_program({"/usr/bin/python3", "-c", script}, table.out);
  EXPECT_EQ(parsed.status, 0) << parsed.err;
  // json.dumps writes the control character and the accented letter as escapes, so the expected
  // text shows that each of them arrived as one character. The rejected row is missing between the
  // two.
  EXPECT_EQ(parsed.out,
            "[0.35, null, 0.5998782, 0, \"bell\\u0007 \\\"quoted\\\" \\\\ caf\\u00e9\"]\n"
            "[1.2, null, null, 103, \"\"]\n");
}

// A write that fails stops the run at once: the rest of the input, with a
// bad row at its end, is never read.
TEST_F(TableCli, FailedWriteStopsAtOnce) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "needs /dev/full";
  std::string input;
  // The bad row lies behind 100,000 good ones. A run that read that far would report it, so the
  // exact comparison of the messages proves that reading stopped earlier.
  for (int i = 0; i < 100000; ++i) input += "0.35,4.00001,200000,0.607\n";
  input += "not,a,row\n";
  const Result r = run({}, input, {.stdout_path = "/dev/full"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "korvin-table: cannot write the output: No space left on device\n");
  const Result small =
      run({"--summary"}, "0.35,4.00001,200000,0.607\n", {.stdout_path = "/dev/full"});
  EXPECT_EQ(small.status, 2);
  EXPECT_EQ(small.err, "korvin-table: cannot write the output: No space left on device\n");
}

// A standard output that is a pipe is widened to 1 MiB (what an unprivileged
// process may ask), so that a block of rows goes into it at once; the rows
// read from it are those written to a file.
TEST_F(TableCli, AnOutputPipeIsWidenedToOneMebibyte) {
  constexpr int kWide = 1 << 20;
  // The kernel's limit for processes without privileges. Where it is lower, the widening would
  // fail for a reason outside the program, so the test is skipped.
  std::ifstream limit("/proc/sys/fs/pipe-max-size");
  int max_size = 0;
  if (!(limit >> max_size) || max_size < kWide) GTEST_SKIP() << "pipes may not grow to 1 MiB";
  const std::string input = "0.35,4.00001,200000,0.607\n0.6,0.5,1e4,0.64\n";
  int p[2];
  // The child is started by hand because run_program sends standard output to a file, and here it
  // has to be this pipe. Standard input comes from a file as usual, and standard error stays that
  // of the test.
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  ASSERT_LT(fcntl(p[0], F_GETPIPE_SZ), kWide) << "a new pipe starts smaller";
  const std::string in = write("stdin", input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, p[1], 1);
  std::string binary = KORVIN_TABLE_BINARY;
  char* argv[] = {binary.data(), nullptr};
  pid_t pid;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's writing end must be closed before the reading loop. While it is open, read would
  // not return 0 after the child has ended, and the loop would hang.
  close(p[1]);
  ASSERT_EQ(spawned, 0);
  std::string piped;
  char buf[4096];
  // The output is read while the child runs, so a pipe that fills up cannot block it for good. The
  // child is waited for afterwards.
  for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
    piped.append(buf, static_cast<std::size_t>(n));
  int status = 0;
  waitpid(pid, &status, 0);
  // The capacity belongs to the pipe and not to the process that set it, so it can still be asked
  // for through the reading end after the child has gone, but not after the close below.
  EXPECT_EQ(fcntl(p[0], F_GETPIPE_SZ), kWide);
  close(p[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(piped, run({}, input).out);
}

// The commands of the examples: the sh blocks of the README's
// korvin-table section, the EXAMPLES of the manual page.
std::vector<std::string> readme_examples() {
  const std::string readme = read_file(KORVIN_SOURCE_DIR "/README.md");
  const std::size_t section = readme.find("\n## korvin-table\n");
  // The search begins one character on, or it would find the heading of this very section. When no
  // other heading follows, next is npos and substr takes the rest of the text.
  const std::size_t next = readme.find("\n## ", section + 1);
  std::vector<std::string> commands;
  bool in_block = false;
  // A fence line opens and closes a block by turns. Inside a block a line counts when it starts
  // with the program or pipes into it. What follows two blanks and a # is a remark for the reader
  // and is cut; a # with fewer blanks before it stays part of the command.
  for (const std::string& line : lines_of(readme.substr(section, next - section))) {
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block;
    } else if (in_block && line.rfind("build/korvin-table", 0) == 0) {
      commands.push_back(line.substr(0, line.find("  #")));
    } else if (in_block && line.find("| build/korvin-table") != std::string::npos) {
      commands.push_back(line.substr(0, line.find("  #")));
    }
  }
  return commands;
}

std::vector<std::string> manual_examples() {
  const std::string page = read_file(KORVIN_SOURCE_DIR "/docs/korvin-table.1");
  const std::size_t section = page.find("\n.SH EXAMPLES\n");
  if (section == std::string::npos) return {};
  const std::size_t next = page.find("\n.SH ", section + 1);
  std::vector<std::string> commands;
  for (std::string line : lines_of(page.substr(section, next - section))) {
    // A line that begins with a dot is a request to the formatter and not part of a command.
    if (line.empty() || line[0] == '.') continue;
    // The escape for a dash is undone before the one for a backslash. In the other order, a
    // backslash just made could join a dash behind it and be taken for an escape.
    for (const auto& [roff, text] : {std::pair{"\\-", "-"}, std::pair{"\\e", "\\"}}) {
      for (std::size_t at; (at = line.find(roff)) != std::string::npos;) {
        line.replace(at, 2, text);
      }
    }
    if (line.find("korvin-table") != std::string::npos) commands.push_back(line);
  }
  return commands;
}

// Every example runs as written, with the program that was built.
constexpr std::string_view kInstalledExamples = "/usr/share/doc/korvin/examples/";

TEST_F(TableCli, DocumentedExamplesRun) {
  std::vector<std::string> commands = readme_examples();
  // Guards against a change of the README that leaves the search without commands; the loop below
  // would then pass with nothing tried.
  EXPECT_GE(commands.size(), 4u);
  const std::vector<std::string> manual = manual_examples();
  commands.insert(commands.end(), manual.begin(), manual.end());
  // The command is a copy, as it is rewritten below. All of them run in one scratch directory, so
  // the links of the round before are still there: ln -sfn replaces them, while without the n the
  // link to the examples would be followed and a new link made inside the source tree.
  for (std::string command : commands) {
    SCOPED_TRACE(command);
    // Every build/korvin-table of a command (a pipeline may have two), else
    // the first korvin-table.
    bool replaced = false;
    const std::string_view binary = KORVIN_TABLE_BINARY;
    // The search goes on behind the inserted path, because that path may itself contain
    // build/korvin-table and would then be found again without end.
    for (std::size_t at = 0; (at = command.find("build/korvin-table", at)) != std::string::npos;
         at += binary.size(), replaced = true) {
      command.replace(at, std::string_view("build/korvin-table").size(), binary);
    }
    // For commands that write the bare name, as the manual page does. It is tried when the loop
    // replaced nothing, since the path inserted there may contain the bare name too.
    if (const std::size_t at = command.find("korvin-table"); !replaced && at != std::string::npos) {
      command.replace(at, std::string_view("korvin-table").size(), binary);
    }
    // The manual page names the installed example; the sources hold the same file.
    for (std::size_t at; (at = command.find(kInstalledExamples)) != std::string::npos;) {
      command.replace(at, kInstalledExamples.size(), "examples/");
    }
    // From a scratch directory that has the sources' examples and the
    // generator of the invented data, so that what an example writes (a plot
    // under docs/) stays out of the source tree.
    const Result r = run_program({"/bin/sh", "-c",
                                  "cd '" + path("") +
                                      "' && mkdir -p docs && ln -sfn '" KORVIN_SOURCE_DIR
                                      "/examples' examples && ln -sfn '" KORVIN_SOURCE_DIR
                                      "/docs/invent_meters.py' docs/invent_meters.py && " +
                                      command});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.out.empty());
  }
}

// Over 2 MiB: several blocks of 256 KiB, cut mid-line, with a header,
// bad rows, every line end, an overlong line and no line end at the end.
std::string several_blocks() {
  std::string text = "# generated\r\nbeta,diameter,reynolds,measured\r\n";
  const char* const ends[] = {"\n", "\r\n", "\r"};
  // 5 << 19 is 2,621,440 bytes, the size of ten blocks of 256 KiB. The rows differ in length, so
  // the block ends can fall at different places within a line. For example, i = 7 gives
  // 0.4,9.0,8e4,0.607 with CRLF; each third row has no measured Cd.
  for (int i = 0; text.size() < (std::size_t{5} << 19); ++i) {
    text += "0." + std::to_string(2 + i % 5) + "," + std::to_string(2 + i % 23) + "." +
            std::to_string(i % 7) + "," + std::to_string(1 + i % 997) + "e4" +
            (i % 3 ? ",0.60" + std::to_string(i % 10) : "") + ends[i % 3];
    // Bad rows come at i = 4, 1013, 2022 and so on, with a Reynolds number that begins with a
    // letter. The 70,000 nines below are one line over the limit of 65536 characters.
    if (i % 1009 == 4) text += "0.5,2,a" + std::to_string(i) + "\n";
    if (i == 30000) text += std::string(70000, '9') + "\r\n";
  }
  return text + "0.5,2,1e5";
}

TEST_F(TableCli, SameOutputForOneJobAndSeven) {
  const std::string input = write("blocks.csv", several_blocks());
  const std::string text = read_file(input);
  for (const char* mode : {"", "--summary", "--format=jsonl", "--inside-limits"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> args = {"-j", "1", input};
    // The mode goes in front, so that the number of jobs stays next to last and the input last,
    // where the lines below change them.
    if (*mode != '\0') args.insert(args.begin(), mode);
    const Result one = run(args);
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.err.find("line is longer than 65536 characters"), std::string::npos);
    // Enough messages to show a wrong order. Seven jobs may finish their blocks in another order
    // than one, and still the rows, the messages and the line numbers in them must match byte for
    // byte.
    EXPECT_GT(std::count(one.err.begin(), one.err.end(), '\n'), 40);
    args[args.size() - 2] = "7";
    const Result seven = run(args);
    EXPECT_EQ(seven.status, one.status);
    EXPECT_EQ(seven.out, one.out);
    EXPECT_EQ(seven.err, one.err);
    // Through a pipe the input can arrive in other pieces than from a file, and that must not show
    // in the result either.
    args.back() = "-";
    const Result piped = run(args, text, {.pipe = true});
    EXPECT_EQ(piped.status, one.status);
    EXPECT_EQ(piped.out, one.out);
    EXPECT_EQ(piped.err, one.err);
  }
}

TEST_F(TableCli, AFailedWriteEndsTheRunWithStatus2) {
  const std::string input = write("blocks.csv", several_blocks());
  // The first MiB of the blocks, to be written again and again. It begins with a header and holds
  // bad rows, so other messages may come before the one about the output; hence the checks with
  // ends_with.
  const std::string rows = read_file(input).substr(0, 1 << 20);
  const std::string message = "korvin-table: cannot write the output: No space left on device\n";
  for (const char* jobs : {"1", "7"}) {
    SCOPED_TRACE(jobs);
    const Result from_file = run({"-j", jobs, input}, "", {.stdout_path = "/dev/full"});
    EXPECT_EQ(from_file.status, 2);
    EXPECT_TRUE(from_file.err.ends_with(message)) << from_file.err;
    // Input that never ends: only the write error can stop the run.
    const Result endless =
        run({"-j", jobs}, rows, {.pipe = true, .keep_writing = true, .stdout_path = "/dev/full"});
    EXPECT_EQ(endless.status, 2);
    EXPECT_TRUE(endless.err.ends_with(message)) << endless.err;
  }
}

TEST_F(TableCli, JobsOption) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string bad = "korvin-table: the number of jobs must be a whole number from 1 to 256, ";
  const std::string try_help = "Try 'korvin-table --help'.\n";
  // An empty err marks a good value, which gives exit status 0 and the row. 1 and 256 are the ends
  // of the range, 0 and 257 the first values beyond them, and 2x must not be read as 2.
  const Case cases[] = {
      {{"-j", "3"}, ""},
      {{"-j3"}, ""},
      {{"--jobs=256"}, ""},
      {{"--jobs", "1"}, ""},
      {{"-j", "0"}, bad + "not '0'\n" + try_help},
      {{"-j", "257"}, bad + "not '257'\n" + try_help},
      {{"--jobs=-2"}, bad + "not '-2'\n" + try_help},
      {{"-j", "2x"}, bad + "not '2x'\n" + try_help},
      {{"--jobs="}, bad + "not ''\n" + try_help},
      {{"-j"}, "korvin-table: option requires an argument -- 'j'\n" + try_help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args.back() : ""));
    const Result r = run(c.args, "0.35,4.00001,200000\n");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 2);
    EXPECT_EQ(r.out, c.err.empty() ? kHeader + kStartUpRow : "");
  }
}

// --plot draws the residuals beside the rows, which stay as they were; the
// picture is the same for any number of jobs and renders in librsvg.
TEST_F(TableCli, PlotOfTheResiduals) {
  const std::string input = write("blocks.csv", several_blocks());
  // The run without a plot is the model. Its status is 1, as the blocks hold bad rows, and a plot
  // must change neither that nor a byte of the rows and messages.
  const Result rows = run({"-j", "1", input});
  const std::string one = path("one.svg");
  const std::string seven = path("seven.svg");
  const Result plotted = run({"-j", "1", "--plot", one, input});
  EXPECT_EQ(plotted.status, rows.status);
  EXPECT_EQ(plotted.out, rows.out);
  EXPECT_EQ(plotted.err, rows.err);
  EXPECT_EQ(run({"-j7", "--plot=" + seven, input}).status, rows.status);
  const std::string svg = read_file(one);
  EXPECT_EQ(read_file(seven), svg) << "the same picture for one job and seven";
  EXPECT_NE(svg.find("<title>Residuals of blocks.csv</title>"), std::string::npos);
  for (const char* panel :
       {"API 1990, n = ", "API 1985, n = ", "ASME 1984, n = ", "ISO 5167-2:2003, n = "})
    EXPECT_NE(svg.find(panel), std::string::npos) << "the panel of " << panel;

  // The checks above have been made by now, and a skip here leaves out the rendering alone.
  if (access("/usr/bin/rsvg-convert", X_OK) != 0) GTEST_SKIP() << "needs rsvg-convert";
  const Result rendered = run_program({"/usr/bin/rsvg-convert", "--format=png", one}, "", {});
  EXPECT_EQ(rendered.status, 0) << rendered.err;
  // rsvg-convert writes the picture to standard output, and the first eight bytes tell that it is
  // a PNG.
  EXPECT_EQ(rendered.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// Solved rows have no residuals: the plot shows each equation's difference
// from the base equation, at that equation's own solution, with the ISO
// uncertainty of the flow as the band of the ISO panel.
TEST_F(TableCli, PlotOfTheDifferencesOfSolvedRows) {
  const std::string example = KORVIN_SOURCE_DIR "/examples/gas_meter.csv";
  struct Case {
    std::vector<std::string> options;
    const char* y_title;
    const char* why;
  };
  const Case cases[] = {
      {{}, "Difference from ISO 5167-2:2003 (%)", "the ISO flow as the base"},
      {{"--base=api1985"}, "Difference from API 1985 (%)", "another base"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.options;
    const std::string picture = path("flow.svg");
    // Both cases use the same file name, so the second picture replaces the first. The options
    // come before the plot and the input.
    args.insert(args.end(), {"--plot", picture, example});
    const Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string svg = read_file(picture);
    EXPECT_NE(svg.find("<title>Differences of gas_meter.csv</title>"), std::string::npos);
    EXPECT_NE(svg.find(std::string("<desc>") + c.y_title + " against Pipe Reynolds number"),
              std::string::npos)
        << svg.substr(0, 600);
    // The example has seven rows, and none is lost on the way to the plot. The base equation has a
    // panel as well, with as many points as the others.
    for (const char* panel :
         {"API 1990, n = 7", "API 1985, n = 7", "ASME 1984, n = 7", "ISO 5167-2:2003, n = 7"})
      EXPECT_NE(svg.find(panel), std::string::npos) << "every row in the panel of " << panel;
  }
  // A header left without its solved quantity and without rows: nothing to draw.
  const Result none = run({"--plot", path("none.svg"), "-"}, "dp,rho1,mu,bore,diameter\n");
  // The header lacks qm and is good without it, but with no rows there is no point to draw, so the
  // status is 1 and not the 2 of a refused header.
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no row has a difference"), std::string::npos) << none.err;
}

// Rows of many meters over several blocks, thirteen of them, meter k on
// 2k + 1 of every 169 rows: M3 to M12 are named in the legend, M0 to M2 are
// "other".
std::string meters_over_blocks() {
  std::string text = "meter,beta,diameter,reynolds,measured\n";
  // 3 << 19 is 1,572,864 bytes, the size of six blocks of 256 KiB.
  for (int i = 0; text.size() < (std::size_t{3} << 19); ++i) {
    // Meter k gets the remainders from k x k up to just before the next square: 9 to 15 belong to
    // meter 3, seven of them, and 144 to 168 to meter 12. sqrt is exact for squares, so no step is
    // off by one.
    const int meter = static_cast<int>(std::sqrt(static_cast<double>(i % 169)));
    text += "M" + std::to_string(meter) + ",0." + std::to_string(2 + i % 5) + "," +
            std::to_string(2 + i % 23) + ",1e" + std::to_string(4 + i % 3) + ",0.60" +
            std::to_string(i % 10) + "\n";
  }
  return text;
}

// A PDF without the time it was made at, which is all that differs between
// two runs.
std::string without_creation_date(std::string pdf) {
  // Erases from the key to the end of its line. A text without the key comes back unchanged, so
  // pictures of all three formats can pass through here.
  const auto at = pdf.find("/CreationDate");
  if (at != std::string::npos) pdf.erase(at, pdf.find('\n', at) - at);
  return pdf;
}

// In each format, coloured by a column and against each axis, the picture
// is the same for one job and seven.
TEST_F(TableCli, PlotInEachFormatTheSameForAnyJobs) {
  const std::string input = write("meters.csv", meters_over_blocks());
  struct Case {
    const char* name;
    std::string magic;
    const char* axis;
  };
  // The extension in capitals checks that the format is found whatever the case of its name. The
  // names are relative and the child runs in the scratch directory, so path() finds the pictures
  // there.
  const Case cases[] = {{"p.svg", "<?xml", "--plot-x=reynolds"},
                        {"p.png", "\x89PNG\r\n\x1a\n", "--plot-x=beta"},
                        {"p.PDF", "%PDF-", "--plot-x=diameter"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pictures[2];
    for (int k = 0; k < 2; ++k) {
      const Result r = run({k == 0 ? "-j1" : "-j7", "--summary", "--plot-by=meter", c.axis,
                            std::string("--plot=") + c.name, input});
      EXPECT_EQ(r.status, 0) << r.err;
      pictures[k] = without_creation_date(read_file(path(c.name)));
    }
    EXPECT_EQ(pictures[0].substr(0, c.magic.size()), c.magic);
    EXPECT_EQ(pictures[0], pictures[1]) << "the same picture for one job and seven";
  }
  const std::string svg = read_file(path("p.svg"));
  // The names are ordered as text, not by number, so M10 to M12 come before M3.
  EXPECT_NE(svg.find("Colours by meter: M10, M11, M12, M3, M4, M5, M6, M7, M8, M9."),
            std::string::npos)
      << "the ten largest groups, by name";
  if (access("/usr/bin/pdftotext", X_OK) != 0) GTEST_SKIP() << "needs pdftotext";
  // Words that can be extracted show that the PDF holds text and not just drawn outlines.
  const Result text = run_program({"/usr/bin/pdftotext", path("p.PDF"), "-"});
  for (const char* word : {"Residuals", "meters.csv", "meter:", "M12", "other", "diameter", "(in)",
                           "ISO", "5167-2:2003"})
    EXPECT_NE(text.out.find(word), std::string::npos) << word << " as text in the PDF";
}

// A target that cannot take a picture is refused before any row is read:
// nothing goes out, and what is there stays as it was. From a pipe that
// never ends, too.
TEST_F(TableCli, PlotTargetsRefusedBeforeAnyRow) {
  const std::string input = write("in.csv", "beta,diameter,reynolds,measured\n0.5,4,1e5,0.6\n");
  // Three targets that exist but cannot take a picture: a FIFO, the input under a second name by a
  // hard link, and a directory. The link has a good extension and a name of its own, so comparing
  // names would not find it out.
  ASSERT_EQ(mkfifo(path("fifo.svg").c_str(), 0600), 0);
  ASSERT_EQ(link(input.c_str(), path("in.svg").c_str()), 0);
  std::filesystem::create_directory(path("dir.png"));
  struct Case {
    std::string target;
    std::string reason;
    const char* why;
  };
  const std::string extension = "the plot's name must end in .svg, .png or .pdf";
  const Case cases[] = {
      {input, extension, "the input itself"},
      {path("out.txt"), extension, "another extension"},
      {"/dev/null", extension, "a device"},
      {path("fifo.svg"), "it is not a regular file", "a FIFO"},
      {path("dir.png"), "it is not a regular file", "a directory"},
      {path("in.svg"), "it is the input file", "the input under another name"},
      {path("no-such-dir/p.svg"), "No such file or directory", "a directory that is not there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result r = run({"--plot", c.target, input});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "korvin-table: cannot draw " + c.target + ": " + c.reason + "\n");
  }
  EXPECT_EQ(read_file(input), "beta,diameter,reynolds,measured\n0.5,4,1e5,0.6\n");
  EXPECT_TRUE(std::filesystem::is_fifo(path("fifo.svg")));
  EXPECT_TRUE(std::filesystem::is_empty(path("dir.png")));

  // The target is refused by its extension although rows keep coming. A program that read its
  // input first would be stopped by the time limit of wait_for, with a status of -1.
  const Result endless = run({"--plot=" + path("out.txt")}, "0.5,4,1e5,0.6\n",
                             How{.pipe = true, .keep_writing = true});
  EXPECT_EQ(endless.status, 2) << "refused without reading the endless input";
  EXPECT_EQ(endless.out, "");
}

// A picture that replaces a file keeps that file's permissions; a new one
// gets the usual ones.
TEST_F(TableCli, PlotKeepsTheModeOfTheFileItReplaces) {
  const std::string input = write("in.csv", "0.5,4,1e5,0.6\n");
  const std::string old_picture = write("old.svg", "old");
  // Under the common umask of 022 a new file gets 0644, so 0640 shows whether the mode of the old
  // picture was kept.
  ASSERT_EQ(chmod(old_picture.c_str(), 0640), 0);
  EXPECT_EQ(run({"--plot", old_picture, input}).status, 0);
  EXPECT_EQ(read_file(old_picture).substr(0, 5), "<?xml");
  EXPECT_EQ(std::filesystem::status(old_picture).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(path(".")))
    if (e.path().filename().string().find(".tmp") != std::string::npos)
      left.push_back(e.path().filename().string());
  // The text behind the check is built on failure alone, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(left.empty()) << "a temporary file left: " << left.front();
}

TEST_F(TableCli, PlotByAColumnTheInputLacks) {
  const std::string input =
      write("in.csv", "beta,diameter,reynolds,measured,lab\n0.5,4,1e5,0.6,A\n");
  // The name is looked up once the header has been read, and the run stops there. The message
  // lists the columns that could have been meant, without those the program uses itself.
  const Result r = run({"--plot=" + path("p.svg"), "--plot-by=meter", input});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "") << "no rows: the run stops at the header";
  EXPECT_EQ(r.err,
            "korvin-table: --plot-by=meter: the input has no column of that name (its other "
            "columns: lab)\n");
  EXPECT_FALSE(std::filesystem::exists(path("p.svg")));
  EXPECT_EQ(run({"--plot=" + path("p.svg"), "--plot-by=LAB", input}).status, 0) << "any case";
}

TEST_F(TableCli, PlotWithoutResidualsOrPlace) {
  const std::string nowhere = path("no-such-dir/plot.svg");
  // A row without a measured Cd has no residual. That there is nothing to draw is known at the
  // end, when the rows have gone out, and gives status 1; a target that cannot be written is found
  // before the first row and gives status 2.
  const Result no_measured = run({"--plot", path("none.svg")}, "0.35,4.00001,200000\n");
  EXPECT_EQ(no_measured.status, 1);
  EXPECT_EQ(no_measured.out, kHeader + kStartUpRow) << "the rows still go out";
  EXPECT_EQ(no_measured.err,
            "korvin-table: no row has a residual (a measured Cd and a Cd of an "
            "equation): " +
                path("none.svg") + " was not written\n");
  EXPECT_EQ(access(path("none.svg").c_str(), F_OK), -1) << "no picture";

  const Result unwritable = run({"--plot", nowhere}, "0.35,4.00001,200000,0.6\n");
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_EQ(unwritable.out, "") << "refused before any row is read";
  EXPECT_EQ(unwritable.err,
            "korvin-table: cannot draw " + nowhere + ": No such file or directory\n");

  const Result missing = run({"--plot"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "korvin-table: option '--plot' requires an argument\nTry 'korvin-table --help'.\n");
}

// The faults that lost or changed data without a word.

// Run ids such as #1 are written unquoted by pandas, Miller and csvkit: after
// the header such a line is a row, and one that is not a row is reported.
TEST_F(TableCli, HashRowsAfterTheHeaderAreData) {
  const Result r = run({},
                       "# lab 3\nrun,beta,diameter,reynolds\n#1,0.35,4.00001,200000\n"
                       "#2,0.6,0.5,10000\n# not a row\n");
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> rows = lines_of(r.out);
  ASSERT_EQ(rows.size(), 3u) << r.out;
  EXPECT_EQ(rows[1], kStartUpRow.substr(0, kStartUpRow.size() - 1) + ",#1");
  EXPECT_EQ(rows[2].substr(rows[2].size() - 3), ",#2");
  EXPECT_EQ(r.err, "korvin-table: line 5: expected 4 fields, as the header names, found 1\n");
}

// Carried text leaves byte for byte in every format: blanks at its edges
// kept (CSV quotes them), blanks around numbers ignored.
TEST_F(TableCli, CarriedTextKeepsItsBlanks) {
  // The note has two blanks in front and one behind, and both must arrive. The blanks around beta
  // and reynolds must not.
  const std::string input = "beta,diameter,reynolds,note\n 0.35 ,4.00001, 200000 ,  two blanks \n";
  struct Case {
    const char* format;
    std::string tail;
    const char* why;
  };
  const Case cases[] = {
      {"csv", ",0.5,\"  two blanks \"\n", "CSV quotes a text with blank edges"},
      {"tsv", "\t0.5\t  two blanks \n", "TSV writes it as it is"},
      {"jsonl", "\"uncertainty_iso2003\":0.5,\"note\":\"  two blanks \"}\n", "a JSON string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result r = run({"--format", c.format, "-"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.out.size(), c.tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - c.tail.size()), c.tail);
    // For JSON the search includes the key and the comma, so a blank on either side of the number
    // would be found out.
    EXPECT_NE(r.out.find(std::string(c.format) == "jsonl" ? "\"reynolds\":200000," : "200000"),
              std::string::npos)
        << "the number without its blanks";
  }
}

// A byte that is no UTF-8 past the start that is checked as a whole rejects
// its line, with the line, the byte's place and the iconv hint; it is never
// copied out.
TEST_F(TableCli, LateInvalidByteRejectsItsLine) {
  std::string input = "beta,diameter,reynolds,note\n";
  while (input.size() < 6000) input += "0.35,4.00001,200000,plain\n";
  const long long lines = std::count(input.begin(), input.end(), '\n');
  input += "0.35,4.00001,200000,caf\xE9\n0.6,0.5,10000,ok\n";
  for (const char* format : {"csv", "tsv", "jsonl"}) {
    SCOPED_TRACE(format);
    const Result r = run({"--format", format, "-"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvin-table: line " + std::to_string(lines + 1) +
                         ": the line is not UTF-8 text (the byte 0xE9 at byte 24 of the line); "
                         "korvin-table reads UTF-8 or ASCII text (convert it first, e.g. iconv -f "
                         "WINDOWS-1252 -t UTF-8)\n");
    EXPECT_EQ(r.out.find('\xE9'), std::string::npos);
    // No part of a rejected line may be left in the output, not even the good bytes before the bad
    // one.
    EXPECT_EQ(r.out.find("caf"), std::string::npos);
    EXPECT_NE(r.out.find("ok"), std::string::npos) << "the next line is read";
  }
}

// korvin-table's own output read again: its computed columns are computed
// anew, not carried under the same name, with one notice.
TEST_F(TableCli, ComputedColumnOfTheInputIsReplaced) {
  // The 0.1 of the input must vanish: the fresh 0.5998782 stands in the usual place, and no second
  // column of that name follows. The id is not a computed column and is carried. A notice alone
  // leaves the status at 0.
  const Result r = run({}, "cd_api1990,beta,diameter,reynolds,id\n0.1,0.35,4.00001,200000,P1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kHeader.substr(0, kHeader.size() - 1) + ",id\n" +
                       kStartUpRow.substr(0, kStartUpRow.size() - 1) + ",P1\n");
  EXPECT_EQ(r.err,
            "korvin-table: the input's column cd_api1990 is computed again; the new values take "
            "their place\n");
}

// Each output format fed back in gives the same output: the input numbers
// are echoed as written, the computed columns replaced, the carried kept.
TEST_F(TableCli, OwnOutputReadBackGivesTheSameOutput) {
  // The rows gather what could change on a round trip: an id with #, a text with a comma, a number
  // with many digits, no measured Cd, a tab, a beta for which no equation gives a Cd, and blanks
  // at the edges of a text.
  const std::string input =
      "run,beta,diameter,reynolds,measured,note\n"
      "#1,0.35,4.026,5286375.296,0.5995,\"a, b\"\n"
      "#2,0.5,4.026,1000000,,tab\there\n"
      "#3,1.2,2,1e5,0.6, edge \n";
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--format=csv"},
                                                  {"--format=tsv"},
                                                  {"--format=jsonl"},
                                                  {"--format=csv", "--units=mm"},
                                                  {"--format=jsonl", "--inside-limits"}}) {
    SCOPED_TRACE(options.front() + (options.size() > 1 ? " " + options[1] : ""));
    std::vector<std::string> first_args = options;
    first_args.push_back(write("in.csv", input));
    const Result first = run(first_args);
    ASSERT_EQ(first.status, 0) << first.err;
    // Near this value a float steps by 0.5, so a number that had passed through single precision
    // would come out with other digits.
    EXPECT_NE(first.out.find("5286375.296"), std::string::npos) << "the input's own digits";
    std::vector<std::string> again_args = options;
    // The second run is given no --input-format, so the name and the content of the file have to
    // tell how it is to be read. The first option is the output format in each of the sets, which
    // the choice of the name relies on.
    again_args.push_back(write(options.front() == "--format=tsv"     ? "out.tsv"
                               : options.front() == "--format=jsonl" ? "out.jsonl"
                                                                     : "out.csv",
                               first.out));
    const Result again = run(again_args);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, first.out);
    // The first output holds the whole set of computed columns, and the notice that they are
    // replaced must still be a single line.
    EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 1) << again.err;
  }
}

// A decimal comma becomes a point in the echo, unless the output itself has
// decimal commas: then every number of the CSV has one, between semicolons,
// and pandas reads them back as numbers.
TEST_F(TableCli, SpreadsheetCsvOutput) {
  const std::string german = fixture("libreoffice_german.csv");
  const Result plain = run({german});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const Result comma = run({"--decimal-comma", "--bom", german});
  ASSERT_EQ(comma.status, 0) << comma.err;
  EXPECT_EQ(comma.out.rfind("\xEF\xBB\xBF"
                            "beta;diameter;reynolds;measured;cd_api1990;",
                            0),
            0u);
  std::string expected = plain.out;
  // Turns the comma form into the expected semicolon form, character by character. That works
  // because the texts of this fixture hold neither a comma nor a point.
  for (char& c : expected) {
    if (c == ',') {
      c = ';';
    } else if (c == '.') {
      c = ',';
    }
  }
  // The limits texts (beta<0.1) would keep their points; the fixture's rows
  // have none. A text with a semicolon is quoted for it.
  const std::string stutzen = "Stutzen; neu";
  expected.replace(expected.find(stutzen), stutzen.size(), "\"" + stutzen + "\"");
  // Leaves out the three bytes of the byte order mark, which the check above has matched.
  EXPECT_EQ(comma.out.substr(3), expected);
  const Result summary = run({"--summary", "--decimal-comma", german});
  EXPECT_EQ(summary.out.rfind("equation;count;mean;stddev;min;max;rms\napi1990;2;", 0), 0u)
      << summary.out;
  EXPECT_EQ(summary.out.find('.'), std::string::npos) << "the summary's numbers too";
  const Result tsv = run({"--format=tsv", "--decimal-comma", german});
  EXPECT_NE(tsv.out.find("\t0.5995\t"), std::string::npos) << "TSV keeps its points";
  const Result semicolon = run({"--delimiter=;", german});
  EXPECT_EQ(semicolon.out.find(','), std::string::npos) << "a semicolon, decimal points";
  EXPECT_NE(semicolon.out.find("0.5995;"), std::string::npos);
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/python3";
  // Status 77 tells a missing pandas, which skips the test, from a script that failed. The
  // encoding utf-8-sig takes the byte order mark off.
  const char* const script =
      "import io, sys\n"
      "try:\n"
      "    import pandas\n"
      "except ImportError:\n"
      "    sys.exit(77)\n"
      "df = pandas.read_csv(io.BytesIO(sys.stdin.buffer.read()), sep=';', decimal=',',\n"
      "                     encoding='utf-8-sig')\n"
      "print(df['cd_api1990'].dtype, df['reynolds'].dtype, list(df['Bemerkung'].fillna('')))\n";
  const Result parsed = run_program({"/usr/bin/python3", "-c", script}, comma.out);
  if (parsed.status == 77) GTEST_SKIP() << "needs pandas";
  EXPECT_EQ(parsed.status, 0) << parsed.err;
  // The types float64 and int64 show that pandas read numbers; a decimal sign it did not
  // understand would have left a column of texts.
  EXPECT_EQ(parsed.out,
            "float64 int64 ['Blende gepr\xC3\xBC"
            "ft', '', 'Stutzen; neu']\n");
}

// TSV output as readers take it: Miller and korvin-table as it is, pandas
// with quoting=csv.QUOTE_NONE (else a quote in a text opens a quoted field).
TEST_F(TableCli, TsvOutputReadBackWithPandasRules) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/python3";
  const Result table = run({"--format=tsv", "-"},
                           "beta,diameter,reynolds,note\n0.35,4.00001,200000,\"say \"\"hi\"\"\"\n");
  ASSERT_EQ(table.status, 0) << table.err;
  const char* const script =
      "import csv, io, sys\n"
      "try:\n"
      "    import pandas\n"
      "except ImportError:\n"
      "    sys.exit(77)\n"
      "df = pandas.read_csv(io.BytesIO(sys.stdin.buffer.read()), sep='\\t',\n"
      "                     quoting=csv.QUOTE_NONE)\n"
      "print(df['reynolds'][0], df['cd_api1990'][0], df['note'][0])\n";
  const Result parsed = run_program({"/usr/bin/python3", "-c", script}, table.out);
  if (parsed.status == 77) GTEST_SKIP() << "needs pandas";
  EXPECT_EQ(parsed.status, 0) << parsed.err;
  EXPECT_EQ(parsed.out, "200000 0.5998782 say \"hi\"\n");
}

// gzip input is read through zlib; other compressions are named with the
// command that unpacks them (the refusals are among InputRefusedAsAWhole).
TEST_F(TableCli, GzipInput) {
  const std::string plain_file = write("rows.csv", "0.35,4.00001,200000\n0.6,0.5,10000,0.64\n");
  // run_program starts the shell in the scratch directory, so the short names are enough.
  const Result gzip = run_program({"/bin/sh", "-c", "gzip -9 -c rows.csv > rows.csv.gz"});
  ASSERT_EQ(gzip.status, 0) << gzip.err;
  const Result r = run({path("rows.csv.gz")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kHeader + kStartUpRow + kSmallDRow);
  const std::string packed = read_file(path("rows.csv.gz"));
  const Result piped = run({}, packed);
  EXPECT_EQ(piped.out, r.out) << "by its magic bytes, also on standard input";
  // A gzip file ends in eight bytes, a checksum and the length. Without the last six the packed
  // rows are all there but cannot be verified, and that has to be an error and not a success.
  const Result cut = run({}, packed.substr(0, packed.size() - 6));
  EXPECT_EQ(cut.status, 2);
  // A position equal to the size of the text less the length of the message says that the text
  // ends with it; other messages may stand before it.
  EXPECT_EQ(
      cut.err.rfind("korvin-table: standard input: the gzip input is cut off before its end\n"),
      cut.err.size() - std::string("korvin-table: standard input: the gzip input is cut off "
                                   "before its end\n")
                           .size())
      << cut.err;
}

// JSON Lines: detected by the name or by a first line that opens an object;
// keys in any order, one left out is empty, an unknown one refuses its line.
TEST_F(TableCli, JsonLinesInput) {
  // The first object names the columns. The second has its keys in another order and its Reynolds
  // number as a string, and still gives the usual row. The third has a key that the first lacks,
  // and the fourth is no object.
  const std::string lines =
      "{\"beta\":0.35,\"diameter\":4.00001,\"reynolds\":200000,\"measured\":null}\n"
      "{\"reynolds\":\"10000\",\"diameter\":0.5,\"beta\":0.6,\"measured\":0.64}\n"
      "{\"beta\":0.6,\"diameter\":0.5,\"reynolds\":1e4,\"extra\":1}\n"
      "not json\n";
  const Result r = run({}, lines);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kHeader + kStartUpRow + kSmallDRow);
  EXPECT_EQ(r.err,
            "korvin-table: line 3: JSON: the key \"extra\" is not among the keys of the first "
            "line\n"
            "korvin-table: line 4: JSON: expected an object ('{') at byte 1\n");
  // The extension of the file says nothing of JSON and the first line is blank, so the option has
  // to settle the format.
  const Result named = run({"--input-format=jsonl", write("rows.txt", "\n" + lines)});
  EXPECT_EQ(named.out, r.out) << "a blank first line, the format named";
  const Result as_csv = run({"--input-format=csv", "-"}, lines);
  EXPECT_EQ(as_csv.status, 2) << "read as CSV, the first line is no header";
  // A fault in the first object weighs more than one in a later line: without it no column is
  // known, so the run stops with status 2 and writes nothing. Byte 14 is the closing brace, which
  // stands where the comma promised another key.
  const Result broken = run({"--input-format=jsonl", "-"}, "{\"beta\":0.35,}\n" + lines);
  EXPECT_EQ(broken.status, 2);
  EXPECT_EQ(broken.out, "");
  EXPECT_EQ(broken.err,
            "korvin-table: line 1: the first object of JSON Lines names the columns, but this "
            "line is none (JSON: expected a key (a string) at byte 14)\n");
}

// Headers as people write them: more names, --columns for any other, and a
// header that names the needed columns even beside a bare number.
TEST_F(TableCli, HeadersAsPeopleWriteThem) {
  // The first row ends in a comma and so has an empty measured Cd. Both rows have four fields;
  // under the header with a fifth name, 2024, the field they lack comes out empty, which is what
  // the tail adds below.
  const std::string rows = "0.35,4.00001,200000,\n0.6,0.5,10000,0.64\n";
  struct Case {
    std::vector<std::string> options;
    std::string header;
    std::string carried;
    const char* why;
  };
  const Case cases[] = {
      {{}, "beta_ratio,pipe_diameter,Re_D,Cd_meas", "", "names of the field"},
      {{}, "Beta Ratio,Pipe-Diameter,ReD,measured C", "", "blanks and dashes"},
      {{"--columns=beta=Durchmesserverh\xC3\xA4ltnis,diameter=Rohr,reynolds=Re-Zahl,measured=C"},
       "Durchmesserverh\xC3\xA4ltnis,Rohr,Re-Zahl,C",
       "",
       "--columns in another language"},
      {{}, "beta,d,re,m,2024", ",2024", "a column named 2024 beside the needed ones"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = c.options;
    args.push_back("-");
    const Result r = run(args, c.header + "\n" + rows);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string tail = c.carried.empty() ? "" : ",";
    EXPECT_EQ(r.out, kHeader.substr(0, kHeader.size() - 1) + c.carried + "\n" +
                         kStartUpRow.substr(0, kStartUpRow.size() - 1) + tail + "\n" +
                         kSmallDRow.substr(0, kSmallDRow.size() - 1) + tail + "\n");
  }
}

// More markers of a missing measured Cd; the Cds are still computed.
TEST_F(TableCli, MissingMeasuredMarkers) {
  for (const char* marker : {"#N/A", "-", "None", "NULL", "null", " n/a "}) {
    SCOPED_TRACE(marker);
    // A marker must read as no measured Cd and not as a bad number, so the output is byte for byte
    // that of the row without the field. The last marker has blanks around it, which do not count.
    const Result r = run(
        {}, std::string("beta,diameter,reynolds,measured\n0.35,4.00001,200000,") + marker + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kHeader + kStartUpRow);
  }
}

// A million bad rows must not write a million lines: the first 100 in full,
// then the counts by kind with their first and last lines.
TEST_F(TableCli, MessagesAreBounded) {
  std::string input = "beta,diameter,reynolds\n0.35,4.00001,200000\n";
  for (int i = 0; i < 3000; ++i) {
    input += i % 2 == 0 ? "0.35,x,2e5\n" : "0.35,4,2e5,9,9\n";
  }
  for (const char* jobs : {"-j1", "-j7"}) {
    SCOPED_TRACE(jobs);
    const Result r = run({jobs, "-"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 103) << r.err;
    EXPECT_EQ(r.err.rfind("korvin-table: line 3: diameter \"x\" is not a number\n", 0), 0u);
    const std::string tail =
        "korvin-table: line 102: expected 3 fields, as the header names, found 5\n"
        "korvin-table: 3000 rows rejected, the first 100 shown; by kind:\n"
        "korvin-table:   1500 diameter is not a number (lines 3 to 3001)\n"
        "korvin-table:   1500 the row has another number of fields (lines 4 to 3002)\n";
    ASSERT_GE(r.err.size(), tail.size());
    EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
  }
}

// When nothing can be read, the run says why and fails.
TEST_F(TableCli, EarlyStopSaysWhy) {
  std::string decimal_commas = "beta,diameter,reynolds\n";
  std::string columns = "beta,diameter,reynolds\n";
  std::string unquoted = "beta,diameter,reynolds\n";
  std::string thousands = "beta,diameter,reynolds\n";
  // 150 rows are more than the 100 after which a run with nothing but rejects gives up. Unquoted,
  // 0,35,4,026,200000 is cut into five fields where the header names three; the other texts keep
  // three fields and fail on a number.
  for (int i = 0; i < 150; ++i) {
    unquoted += "0,35,4,026,200000\n";
    thousands += "0.35,4.026,\"2,000,000\"\n";
    decimal_commas += "\"0,35\",\"4,026\",200000\n";
    columns += "0.35,A" + std::to_string(i) + ",2e5\n";
  }
  struct Case {
    std::string input;
    std::string last_message;
    const char* why;
  };
  const Case cases[] = {
      {decimal_commas,
       "korvin-table: the first 100 rows were all rejected (beta is not a number (it has a "
       "decimal comma)), so the run stops here: the numbers have a decimal comma; read them with "
       "--decimal-comma and name the separator with --delimiter=C\n",
       "quoted decimal commas in a comma file"},
      {unquoted,
       "korvin-table: the first 100 rows were all rejected (the row has another number of "
       "fields), so the run stops here: the fields were cut at a comma; if the file uses another "
       "separator, name it with --delimiter=C (unquoted decimal commas split numbers too)\n",
       "unquoted decimal commas in a comma file"},
      {thousands,
       "korvin-table: the first 100 rows were all rejected (reynolds is not a number), so the run "
       "stops here: the column taken as reynolds may be the wrong one; name the columns with "
       "--columns beta=NAME,diameter=NAME,reynolds=NAME\n",
       "thousands separators, which --decimal-comma would not read either"},
      {columns,
       "korvin-table: the first 100 rows were all rejected (diameter is not a number), so the run "
       "stops here: the column taken as diameter may be the wrong one; name the columns with "
       "--columns beta=NAME,diameter=NAME,reynolds=NAME\n",
       "a column that holds no numbers"},
      {"beta,diameter,reynolds\n0.35,x,2e5\n0.35,y,2e5\n",
       "korvin-table: no row could be read (every one: diameter is not a number): the column "
       "taken as diameter may be the wrong one; name the columns with --columns "
       "beta=NAME,diameter=NAME,reynolds=NAME\n",
       "fewer rows, all rejected"},
      {"beta,diameter,reynolds\n0.35,x,2e5\n0.35,4,2e5,1,1\n",
       "korvin-table: no row could be read\n", "all rejected for two reasons"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result r = run({}, c.input);
    EXPECT_EQ(r.status, 2);
    // The output header has gone out before the rows are found bad, so it stands alone here.
    EXPECT_EQ(r.out, kHeader);
    ASSERT_GE(r.err.size(), c.last_message.size());
    EXPECT_NE(r.err.find(c.last_message), std::string::npos) << r.err;
  }
  // An input without rows is not the same as one without readable rows: the first is a success,
  // the second ends with status 2, and a single good row among bad ones makes it 1.
  const Result empty = run({}, "beta,diameter,reynolds\n");
  EXPECT_EQ(empty.status, 0) << "no data rows is a success";
  const Result one_good = run({}, "beta,diameter,reynolds\n0.35,x,2e5\n0.35,4.00001,200000\n");
  EXPECT_EQ(one_good.status, 1);
}

// The fields of a CSV line that holds no quoted field.
std::vector<std::string> fields_of(const std::string& line) {
  // A line has one field more than it has commas: an empty line gives one empty field, and a comma
  // at the end gives an empty last one.
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
    fields.push_back(line.substr(start, comma - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// The column of a name in a header's fields.
std::size_t column_of(const std::vector<std::string>& header, const std::string& name) {
  const auto at = std::find(header.begin(), header.end(), name);
  // A name that is not there is recorded as a failure and gives the number of fields, which is no
  // valid index.
  EXPECT_NE(at, header.end()) << name;
  return static_cast<std::size_t>(at - header.begin());
}

// The example gas meter solved for its flow by every equation; each flow fed
// back as a raw row of its own reduces to that equation's C there: to 1e-12
// for the ISO equation, to the single precision of the historic ones.
TEST_F(TableCli, SolvedFlowFedBackReducesToTheSameC) {
  const std::string example = read_file(KORVIN_SOURCE_DIR "/examples/gas_meter.csv");
  // Comments and blank lines are dropped, so that input[i] and lines[i] are the same row and both
  // lists begin with a header. The comparison of the sizes below holds them to that.
  std::vector<std::string> input;
  for (const std::string& line : lines_of(example)) {
    if (!line.empty() && line[0] != '#') input.push_back(line);
  }
  const Result solved = run({KORVIN_SOURCE_DIR "/examples/gas_meter.csv"});
  ASSERT_EQ(solved.status, 0) << solved.err;
  const std::vector<std::string> lines = lines_of(solved.out);
  ASSERT_EQ(lines.size(), input.size());
  const std::vector<std::string> header = fields_of(lines[0]);
  for (const char* id : {"api1990", "api1985", "asme1984", "iso2003"}) {
    SCOPED_TRACE(id);
    const std::size_t qm = column_of(header, std::string("qm_") + id);
    const std::size_t cd = column_of(header, std::string("cd_") + id);
    // Each row gets the solved flow as a further column. With qm, dp and bore all given there is
    // nothing left to solve for, so the second run computes C from the flow and reports it as the
    // measured one.
    std::string fed = input[0] + ",qm\n";
    for (std::size_t i = 1; i < lines.size(); ++i) {
      fed += input[i] + "," + fields_of(lines[i])[qm] + "\n";
    }
    const Result reduced = run({write("fed.csv", fed)});
    ASSERT_EQ(reduced.status, 0) << reduced.err;
    const std::vector<std::string> out = lines_of(reduced.out);
    ASSERT_EQ(out.size(), lines.size());
    const std::size_t measured = column_of(fields_of(out[0]), "measured");
    const bool single = std::string_view(id) != "iso2003";
    for (std::size_t i = 1; i < out.size(); ++i) {
      SCOPED_TRACE(i);
      const double want = std::strtod(fields_of(lines[i])[cd].c_str(), nullptr);
      const double got = std::strtod(fields_of(out[i])[measured].c_str(), nullptr);
      // The tolerance is relative. For a C near 0.6 the factor 2.5e-7 allows a difference of
      // 1.5e-7, two or three steps of a float there, and far more than the 1e-12 held for the ISO
      // equation.
      EXPECT_NEAR(got, want, (single ? 2.5e-7 : 1e-12) * want);
    }
  }
}

TEST_F(TableCli, SolvedRowsAndTheirFaults) {
  // A flow too slow for the historic equations (Re below 100) is a bad row.
  const Result r =
      run({write("slow.csv", "dp,rho1,mu,bore,diameter\n25000,999,1e-3,3,6\n100,999,50,3,6\n")});
  EXPECT_EQ(r.status, 1);
  // The message names the equation and the quantity it was solved for. It is matched at its start,
  // and what follows is left open.
  EXPECT_EQ(r.err.rfind("korvin-table: line 3: api1990: qm: Re below 100", 0), 0u) << r.err;
  EXPECT_EQ(lines_of(r.out).size(), 2u) << "the good row is written";
  // A file of such rows alone has no row that could be read: the run fails.
  const Result only = run({write("only.csv", "dp,rho1,mu,bore,diameter\n100,999,50,3,6\n")});
  EXPECT_EQ(only.status, 2);
  EXPECT_NE(only.err.find("korvin-table: no row could be read (every one: an equation has no "
                          "solution for the row)"),
            std::string::npos)
      << only.err;

  // The header lacks both qm and bore. One unknown can be found from the other quantities, two
  // cannot, so the run stops at the header and names both.
  const Result two = run({write("two.csv", "dp,rho1,mu,diameter\n25000,999,1e-3,6\n")});
  EXPECT_EQ(two.status, 2);
  EXPECT_EQ(two.err,
            "korvin-table: line 1: the header has no column for qm, bore (raw rows may leave out "
            "one of qm, dp and bore, which is then solved for)\n");
  EXPECT_EQ(two.out, "");
}

// --summary of solved rows: the differences from the base equation, which
// are its own zero.
TEST_F(TableCli, SummaryOfTheDifferences) {
  const Result r =
      run({"--summary", "--base=api1985", KORVIN_SOURCE_DIR "/examples/gas_meter.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  // A header and four equations, so lines[2] is api1985 and lines[4] iso2003. The base differs
  // from itself by 0 in each of the seven rows, which makes its mean, deviation, extremes and root
  // mean square 0; for the ISO equation the count alone is checked.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "api1985,7,0,0,0,0,0");
  EXPECT_EQ(fields_of(lines[4])[1], "7");
}

// A raw row's measured C has the uncertainty its columns give: water, beta
// 0.5, u_qm 0.2, u_dp 0.1, u_rho1 0.05, u_bore 0.02, u_diameter 0.1 percent:
// sqrt(0.2^2 + (0.133333 * 0.1)^2 + (2.133333 * 0.02)^2 + (0.1^2 + 0.05^2) / 4)
// = 0.2124 to four decimals.
TEST_F(TableCli, UncertaintyOfTheMeasuredC) {
  // With beta 0.5 its fourth power is 0.0625, so the factors are 2 x 0.0625 / 0.9375 = 0.133333
  // for the pipe diameter and 2 / 0.9375 = 2.133333 for the bore. The squares add up to 0.04 +
  // 0.000178 + 0.00182 + 0.003125 = 0.045123, whose root is 0.2124.
  const Result r = run({write("u.csv",
                              "qm,dp,rho1,mu,bore,diameter,u_qm,u_dp,u_rho1,u_bore,u_diameter\n"
                              "5,1e4,1000,1e-3,2,4,0.2,0.1,0.05,0.02,0.1\n"
                              "5,1e4,1000,1e-3,2,4,,,,,\n")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 3u);
  const std::size_t at = column_of(fields_of(lines[0]), "uncertainty_measured");
  EXPECT_EQ(fields_of(lines[1])[at], "0.2124");
  // Empty fields of uncertainty count as 0 and are no fault of the row, unlike an empty field of a
  // needed quantity.
  EXPECT_EQ(fields_of(lines[2])[at], "0") << "nothing given, nothing uncertain";
}

}  // namespace
}  // namespace korvin
