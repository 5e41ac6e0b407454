// The real korvin-table binary on small files: output, messages, exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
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

extern char** environ;

namespace korvin {
namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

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
    std::string t = testing::TempDir() + "korvin-table-XXXXXX";
    if (mkdtemp(t.data()) != nullptr) path_ = t;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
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
  bool keep_writing = false;
  const char* stdout_path = nullptr;
  bool close_stdout = false;
};

class TableCli : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()) << "cannot make a scratch directory"; }

  std::string path(const char* name) const { return dir_.path() + "/" + name; }

  std::string write(const char* name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }

  // Runs korvin-table in the scratch directory with args, standard input
  // from stdin_text.
  Result run(std::vector<std::string> args, const std::string& stdin_text = "",
             How how = {}) const {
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
    if (how.pipe && pipe2(p, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
    if (how.pipe) {
      posix_spawn_file_actions_adddup2(&actions, p[0], 0);
    } else {
      posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    }
    if (how.close_stdout) {
      posix_spawn_file_actions_addclose(&actions, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Result r;
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (how.pipe) close(p[0]);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argv[0];
      if (how.pipe) close(p[1]);
      return r;
    }
    std::thread feeder;
    if (how.pipe) {
      std::signal(SIGPIPE, SIG_IGN);
      feeder = std::thread([&stdin_text, &how, w = p[1]] {
        do {
          for (std::size_t i = 0; i < stdin_text.size();) {
            const ssize_t n = ::write(w, stdin_text.data() + i, stdin_text.size() - i);
            if (n <= 0) {
              close(w);
              return;
            }
            i += static_cast<std::size_t>(n);
          }
        } while (how.keep_writing);
        close(w);
      });
    }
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
    for (auto pause = std::chrono::milliseconds(1); std::chrono::steady_clock::now() < deadline;
         pause = std::min(2 * pause, std::chrono::milliseconds(100))) {
      if (waitpid(pid, &wstatus, WNOHANG) == pid) {
        return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
      }
      std::this_thread::sleep_for(pause);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &wstatus, 0);
    ADD_FAILURE() << "korvin-table did not end";
    return -1;
  }

  ScratchDir dir_;
};

const std::string kHeader =
    "beta,diameter,reynolds,measured,cd_api1990,cd_api1985,cd_asme1984,cd_iso2003,"
    "residual_api1990,residual_api1985,residual_asme1984,residual_iso2003,status_api1990,"
    "status_api1985_asme1984,limits_api1990,limits_api1985,limits_asme1984,limits_iso2003,"
    "uncertainty_iso2003\n";
const std::string kStartUpRow = "0.35,4.00001,2e+05,,0.5998782,0.5994906,0.599984," +
                                shortest(iso_cd(0.35, 4.00001, 2e5)) + ",,,,,0,0,,,,,0.5\n";
const std::string kSmallDRow =
    "0.6,0.5,10000,0.64,0.63853824,0.6303052,0.6203034," + shortest(iso_cd(0.6, 0.5, 1e4)) +
    ",0.22839755,1.5148149,3.0775928," + shortest((0.64 - iso_cd(0.6, 0.5, 1e4)) * 100 / 0.64) +
    ",0,0,D<2in;d<0.45in,D<1.667in,D<50mm;d<12.5mm,D<50mm;d<12.5mm,\n";

TEST_F(TableCli, GoodRows) {
  const Result r = run({write("good.csv", "0.35,4.00001,200000\n0.6,0.5,10000,0.64\n")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kHeader + kStartUpRow + kSmallDRow);
  EXPECT_EQ(r.err, "");
}

TEST_F(TableCli, HeaderCommentsBlankLinesAndCrlf) {
  const Result r = run({write("headed.csv",
                              "# flange taps\r\nbeta, diameter, reynolds, measured\r\n\r\n"
                              " 0.35 , 4.00001 , 200000 \r\n0.6,0.5,10000,0.64\r\n")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kHeader + kStartUpRow + kSmallDRow);
  EXPECT_EQ(r.err, "");
}

TEST_F(TableCli, BadRowAmongGoodOnes) {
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
  const std::string lines[] = {
      "1.2,2,1e+05,,,,,,,,,,103,103,beta>0.75,beta>0.7,beta>0.75,beta>0.75,",
      "0.35,4,99.99,0.6,,,,",  // ISO evaluates below Re 100 all the same
      "0.999,6e+35,1e+05,,0.45024258,,,",
  };
  std::size_t at = r.out.find('\n') + 1;
  for (const std::string& line : lines) {
    EXPECT_EQ(r.out.compare(at, line.size(), line), 0) << r.out;
    at = r.out.find('\n', at) + 1;
  }
  EXPECT_EQ(at, r.out.size());
  EXPECT_EQ(r.err, "");
}

TEST_F(TableCli, SummaryOverFourEquations) {
  const Result r =
      run({"--summary", "-"}, "0.35,4.00001,200000,0.607\n0.6,0.5,10000,0.64\n0.55,1.939,2.5e6\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("equation,count,mean,stddev,min,max,rms\n"
                        "api1990,2,0.7008381,0.6681319,0.22839755,1.1732787,",
                        0),
            0u)
      << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5);
  EXPECT_NE(r.out.find("\niso2003,2,"), std::string::npos) << r.out;
}

TEST_F(TableCli, InsideLimitsAndMillimetres) {
  // 101.6 mm is 4 in exactly: the Cds of 4 in, not of 4.00001.
  const std::string rows = "0.35,101.6,200000\n0.6,12.7,10000,0.64\n";
  const Result mm = run({"--inside-limits", "--units=mm", "-"}, rows);
  EXPECT_EQ(mm.status, 0);
  const std::string mm_header = "beta,diameter_mm" + kHeader.substr(13);
  EXPECT_EQ(mm.out, mm_header + "0.35,101.6,2e+05,,0.5998782,0.5994906,0.599984," +
                        shortest(iso_cd(0.35, 4, 2e5)) + ",,,,,0,0,,,,,0.5\n" +
                        "0.6,12.7,10000,0.64,,,,,,,,,0,0,D<2in;d<0.45in,D<1.667in,"
                        "D<50mm;d<12.5mm,D<50mm;d<12.5mm,\n");
  const Result separate = run({"--inside-limits", "--units", "mm"}, rows);
  EXPECT_EQ(separate.out, mm.out);
  const Result in = run({"--units=in"}, "0.35,4.00001,200000\n");
  EXPECT_EQ(in.out, kHeader + kStartUpRow);
  const Result summary = run({"--inside-limits", "--summary"}, "0.6,0.5,10000,0.64\n");
  EXPECT_EQ(summary.out,
            "equation,count,mean,stddev,min,max,rms\n"
            "api1990,0,,,,,\napi1985,0,,,,,\nasme1984,0,,,,,\niso2003,0,,,,,\n");
}

TEST_F(TableCli, StandardInputWithoutFile) {
  const Result r = run({}, "0.35,4.00001,200000");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kHeader + kStartUpRow);
}

TEST_F(TableCli, UnreadableFile) {
  const Result missing = run({path("missing.csv")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "korvin-table: cannot read " + path("missing.csv") + ": No such file or directory\n");
  const Result directory = run({path("")});
  EXPECT_EQ(directory.status, 2);
  EXPECT_NE(directory.err.find("cannot read"), std::string::npos) << directory.err;
}

TEST_F(TableCli, UsageErrors) {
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
  EXPECT_EQ(help.out.rfind("Usage: korvin-table [OPTION]... [FILE]\n", 0), 0u);
  for (const char* text :
       {"--inside-limits", "--units=UNIT", "cd_iso2003", "limits_iso2003", "uncertainty_iso2003",
        "root mean square", "--format=F", "--plot=FILE.svg", "--jobs=N"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  const std::string bugs =
      "\nReport bugs to the korvin issue tracker: "
      "<maintainers@users.noreply.c-seed-16947051.example>\n";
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

std::string fixture(const char* name) {
  return std::string(KORVIN_SOURCE_DIR "/tests/table/fixtures/") + name;
}

// The lines of a text, each without its '\n'.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// Files as other tools write them give the rows of the same points written
// plainly (beta,diameter,reynolds[,measured], no header), with the carried
// columns after them.
TEST_F(TableCli, FilesAsOtherToolsWriteThem) {
  const std::string points =
      "0.35,4.026,200000,0.5995\n0.5,4.026,1000000\n0.6,7.981,300000,0.6068\n";
  struct Case {
    const char* file;
    const char* plain;
    const char* carried_names;
    std::vector<std::string> carried;
    const char* why;
  };
  const std::string tap_b = "\"run 3, tap \"\"B\"\"\"";
  const Case cases[] = {
      {"pandas_quote_all.csv",
       points.c_str(),
       ",point",
       {"0,A1", "1,A2", "2," + tap_b},
       "pandas, QUOTE_ALL: every field quoted, the index column named \"\""},
      {"pandas_default.csv",
       points.c_str(),
       ",point",
       {"0,A1", "1,A2", "2," + tap_b},
       "pandas by default: an empty Cd, a point name quoted for its comma"},
      {"r_write_csv.csv",
       points.c_str(),
       ",id",
       {"1,A1", "2,A2", "3," + tap_b},
       "R's write.csv: quoted header, NA for no Cd, row names"},
      {"spreadsheet.csv",
       points.c_str(),
       "Point,Note",
       {"P1,\"upstream, tap B\"", "P2,", "P3,\"5\"\" pipe, \"\"new\"\" plate\""},
       "a spreadsheet: BOM, CRLF, names in capitals, quoted commas, empty rows at the end"},
      {"cr_only.csv", points.c_str(), "", {"", "", ""}, "CR-only line ends and a header"},
      {"reordered.csv",
       "0.35,4.026,200000\n0.5,4.026,1000000\n",
       "id,date",
       {"A1,2026-03-01", "A2,2026-03-02"},
       "columns in another order, an id and a date carried"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result plain = run({}, c.plain);
    ASSERT_EQ(plain.status, 0);
    const std::vector<std::string> rows = lines_of(plain.out);
    ASSERT_EQ(rows.size(), c.carried.size() + 1);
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
  const Result r = run({fixture("mistyped_first_row.csv")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "korvin-table: line 1: beta \"O.55\" is not a number\n"
            "korvin-table: line 2: beta is missing (\"nan\")\n");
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
    utf16le += std::string{c, '\0'};
    utf16_unmarked += std::string{'\0', c};
  }
  struct Case {
    std::string input;
    const char* message;
    const char* why;
  };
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
       "the input is not text (it holds NUL bytes); korvin-table reads UTF-8 or ASCII text",
       "a zip file (xlsx)"},
      {"beta,diameter,reynolds\n# D in \xB5m? no: in\n0.35,4,2e5\n",
       "the input is not UTF-8 text (line 2 holds the byte 0xB5); korvin-table reads UTF-8 or "
       "ASCII text (convert it first, e.g. iconv -f WINDOWS-1252 -t UTF-8)",
       "Latin-1 text"},
      {"id,reynolds,diameter\nA,2e5,4\n",
       "line 1: the header has no column for beta (it needs beta, diameter and reynolds; measured "
       "is optional)",
       "a header without beta"},
      {"\n# points\nBeta,B,diameter,reynolds\n0.35,0.35,4,2e5\n",
       "line 3: the header names beta twice (columns 1 and 2)", "a column named twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result r = run({}, c.input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "korvin-table: " + std::string(c.message) + "\n");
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
  EXPECT_EQ(run({}, std::string(10, '\0')).err, nul) << "as a short file of them";
  const Result zero = run({"/dev/zero"});
  EXPECT_EQ(zero.status, 2);
  EXPECT_EQ(zero.err, nul);
  const Result pipe = run({}, std::string(1000, '\0'), {.pipe = true, .keep_writing = true});
  EXPECT_EQ(pipe.status, 2);
  EXPECT_EQ(pipe.err, nul);
  const Result utf16 =
      run({}, "\xFF\xFE" + std::string(999, 'x'), {.pipe = true, .keep_writing = true});
  EXPECT_EQ(utf16.status, 2);
  EXPECT_EQ(utf16.err.rfind("korvin-table: the input is UTF-16 text", 0), 0u) << utf16.err;
}

// A first line over the limit may be the header: the columns cannot be
// known, so the run stops rather than read the rows by position.
TEST_F(TableCli, HeaderLongerThanTheLimitStops) {
  std::string header = "measured,diameter,reynolds,beta";
  std::string row = "0.6,4,2e5,0.35";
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
  const Case cases[] = {
      {"csv",
       kHeader.substr(0, kHeader.size() - 1) + ",id\n" +
           kStartUpRow.substr(0, kStartUpRow.size() - 1) + ",\"a,b\"\n" +
           "1.2,2,1e+05,0.6,,,,,,,,,103,103,beta>0.75,beta>0.7,beta>0.75,beta>0.75,,"
           "\"tab\there \\ \"\"q\"\"\"\n",
       "CSV quotes a carried field only where it must"},
      {"tsv",
       "beta\tdiameter\treynolds\tmeasured\tcd_api1990\tcd_api1985\tcd_asme1984\tcd_iso2003\t"
       "residual_api1990\tresidual_api1985\tresidual_asme1984\tresidual_iso2003\tstatus_api1990\t"
       "status_api1985_asme1984\tlimits_api1990\tlimits_api1985\tlimits_asme1984\tlimits_iso2003\t"
       "uncertainty_iso2003\tid\n"
       "0.35\t4.00001\t2e+05\t\t0.5998782\t0.5994906\t0.599984\t" +
           iso +
           "\t\t\t\t\t0\t0\t\t\t\t\t0.5\ta,b\n"
           "1.2\t2\t1e+05\t0.6\t\t\t\t\t\t\t\t\t103\t103\tbeta>0.75\tbeta>0.7\tbeta>0.75\t"
           "beta>0.75\t\ttab\\there \\\\ \"q\"\n",
       "TSV escapes a tab and a backslash inside a field"},
      {"jsonl",
       "{\"beta\":0.35,\"diameter\":4.00001,\"reynolds\":2e+05,\"measured\":null,"
       "\"cd_api1990\":0.5998782,\"cd_api1985\":0.5994906,\"cd_asme1984\":0.599984,"
       "\"cd_iso2003\":" +
           iso +
           ",\"residual_api1990\":null,\"residual_api1985\":null,\"residual_asme1984\":null,"
           "\"residual_iso2003\":null,\"status_api1990\":0,\"status_api1985_asme1984\":0,"
           "\"limits_api1990\":null,\"limits_api1985\":null,\"limits_asme1984\":null,"
           "\"limits_iso2003\":null,\"uncertainty_iso2003\":0.5,\"id\":\"a,b\"}\n"
           "{\"beta\":1.2,\"diameter\":2,\"reynolds\":1e+05,\"measured\":0.6,\"cd_api1990\":null,"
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
  ASSERT_EQ(lines.size(), 4u) << "one object per equation";
  const std::string first =
      "{\"equation\":\"api1990\",\"count\":2,\"mean\":0.7008381,\"stddev\":0.6681319,"
      "\"min\":0.22839755,\"max\":1.1732787,\"rms\":";
  EXPECT_EQ(lines[0].substr(0, first.size()), first);
  // The root mean square of the two residuals.
  const double rms = std::strtod(lines[0].c_str() + first.size(), nullptr);
  EXPECT_NEAR(rms, std::sqrt((0.22839755 * 0.22839755 + 1.1732787 * 1.1732787) / 2), 1e-6);
  const std::string iso = "{\"equation\":\"iso2003\",\"count\":2,";
  EXPECT_EQ(lines[3].substr(0, iso.size()), iso);
}

TEST_F(TableCli, BadFormat) {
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
// control characters escaped and a byte that is no UTF-8 replaced.
TEST_F(TableCli, JsonLinesReadBackByAJsonParser) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/python3";
  // The start of the input must be UTF-8; a stray byte later is carried.
  std::string input = "beta,diameter,reynolds,measured,note\n";
  while (input.size() < 5000) input += "# padding past the start that is checked\n";
  input += "0.35,4.00001,200000,,\"bell\x07 \"\"quoted\"\" \\ caf\xC3\xA9\"\n";
  input += "0.6,0.5,10000,0.64,\"latin \xE9 here\"\n";
  input += "1.2,2,1e5,NA,\n";
  const Result table = run({"--format", "jsonl", "-"}, input);
  ASSERT_EQ(table.status, 0) << table.err;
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
  EXPECT_EQ(parsed.out,
            "[0.35, null, 0.5998782, 0, \"bell\\u0007 \\\"quoted\\\" \\\\ caf\\u00e9\"]\n"
            "[0.6, 0.64, 0.63853824, 0, \"latin \\ufffd here\"]\n"
            "[1.2, null, null, 103, \"\"]\n");
}

// A write that fails stops the run at once: the rest of the input, with a
// bad row at its end, is never read.
TEST_F(TableCli, FailedWriteStopsAtOnce) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "needs /dev/full";
  std::string input;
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

// The commands of the examples: the sh blocks of the README's
// korvin-table section, the EXAMPLES of the manual page.
std::vector<std::string> readme_examples() {
  const std::string readme = read_file(KORVIN_SOURCE_DIR "/README.md");
  const std::size_t section = readme.find("\n## korvin-table\n");
  const std::size_t next = readme.find("\n## ", section + 1);
  std::vector<std::string> commands;
  bool in_block = false;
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
    if (line.empty() || line[0] == '.') continue;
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
  EXPECT_GE(commands.size(), 4u);
  const std::vector<std::string> manual = manual_examples();
  commands.insert(commands.end(), manual.begin(), manual.end());
  for (std::string command : commands) {
    SCOPED_TRACE(command);
    for (const std::string name : {"build/korvin-table", "korvin-table"}) {
      const std::size_t at = command.find(name);
      if (at != std::string::npos) {
        command.replace(at, name.size(), KORVIN_TABLE_BINARY);
        break;
      }
    }
    // The manual page names the installed example; the sources hold the same file.
    for (std::size_t at; (at = command.find(kInstalledExamples)) != std::string::npos;) {
      command.replace(at, kInstalledExamples.size(), "examples/");
    }
    // From a scratch directory that has the sources' examples, so that what an
    // example writes (a plot under docs/) stays out of the source tree.
    const Result r = run_program({"/bin/sh", "-c",
                                  "cd '" + path("") +
                                      "' && mkdir -p docs && ln -sfn '" KORVIN_SOURCE_DIR
                                      "/examples' examples && " +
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
  for (int i = 0; text.size() < (std::size_t{5} << 19); ++i) {
    text += "0." + std::to_string(2 + i % 5) + "," + std::to_string(2 + i % 23) + "." +
            std::to_string(i % 7) + "," + std::to_string(1 + i % 997) + "e4" +
            (i % 3 ? ",0.60" + std::to_string(i % 10) : "") + ends[i % 3];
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
    if (*mode != '\0') args.insert(args.begin(), mode);
    const Result one = run(args);
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.err.find("line is longer than 65536 characters"), std::string::npos);
    EXPECT_GT(std::count(one.err.begin(), one.err.end(), '\n'), 40);
    args[args.size() - 2] = "7";
    const Result seven = run(args);
    EXPECT_EQ(seven.status, one.status);
    EXPECT_EQ(seven.out, one.out);
    EXPECT_EQ(seven.err, one.err);
    args.back() = "-";
    const Result piped = run(args, text, {.pipe = true});
    EXPECT_EQ(piped.status, one.status);
    EXPECT_EQ(piped.out, one.out);
    EXPECT_EQ(piped.err, one.err);
  }
}

TEST_F(TableCli, AFailedWriteEndsTheRunWithStatus2) {
  const std::string input = write("blocks.csv", several_blocks());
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
  EXPECT_NE(svg.find("API 1990, API 1985, ASME 1984"), std::string::npos) << "the legend";

  if (access("/usr/bin/rsvg-convert", X_OK) != 0) GTEST_SKIP() << "needs rsvg-convert";
  const Result rendered = run_program({"/usr/bin/rsvg-convert", "--format=png", one}, "", {});
  EXPECT_EQ(rendered.status, 0) << rendered.err;
  EXPECT_EQ(rendered.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(TableCli, PlotWithoutResidualsOrPlace) {
  const std::string nowhere = path("no-such-dir/plot.svg");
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
  EXPECT_EQ(unwritable.err,
            "korvin-table: cannot write " + nowhere + ": No such file or directory\n");

  const Result missing = run({"--plot"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "korvin-table: option '--plot' requires an argument\nTry 'korvin-table --help'.\n");
}

}  // namespace
}  // namespace korvin
