// The real korvin-table binary on small files: output, messages, exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "models/iso2003.h"

extern char** environ;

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

// How the program's standard output is connected.
enum class Stdout { kFile, kFull, kClosed };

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
             Stdout to = Stdout::kFile) const {
    const std::string in = write("stdin", stdin_text);
    const std::string out = path("stdout");
    const std::string err = path("stderr");
    std::ofstream(out, std::ios::binary | std::ios::trunc);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    if (to == Stdout::kFile) {
      posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_TRUNC, 0600);
    } else if (to == Stdout::kFull) {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_addclose(&actions, 1);
    }
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    args.insert(args.begin(), KORVIN_TABLE_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Result r;
    pid_t pid;
    if (posix_spawn(&pid, KORVIN_TABLE_BINARY, &actions, nullptr, argv.data(), environ) != 0) {
      ADD_FAILURE() << "cannot start " << KORVIN_TABLE_BINARY;
      return r;
    }
    posix_spawn_file_actions_destroy(&actions);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
  }

 private:
  ScratchDir dir_;
};

const std::string kHeader =
    "beta,diameter,reynolds,measured,cd_api1990,cd_api1985,cd_asme1984,cd_iso2003,"
    "residual_api1990,residual_api1985,residual_asme1984,residual_iso2003,status_api1990,"
    "status_api1985_asme1984,limits_api1990,limits_api1985,limits_asme1984,limits_iso2003,"
    "uncertainty_iso2003\n";
// The ISO 2003 Cd as compute_iso2003 gives it (checked against the peer
// library in the models' tests), and its residual, as the rows write them.
std::string shortest(double v) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

double iso_cd(double beta, double diameter, double reynolds) {
  double cd = 0;
  EXPECT_TRUE(compute_iso2003(reynolds, beta, diameter, cd));
  return cd;
}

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
  for (const char* text : {"--inside-limits", "--units=UNIT", "cd_iso2003", "limits_iso2003",
                           "uncertainty_iso2003", "root mean square"}) {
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
    Stdout to;
    const char* error;
    const char* why;
  };
  const Case cases[] = {
      {{"x.csv"}, Stdout::kFull, "No space left on device", "rows to a full device"},
      {{"--summary", "x.csv"}, Stdout::kFull, "No space left on device", "summary"},
      {{"--help"}, Stdout::kFull, "No space left on device", "help"},
      {{"--version"}, Stdout::kFull, "No space left on device", "version"},
      {{"x.csv"}, Stdout::kClosed, "Bad file descriptor", "rows, closed"},
      {{"--help"}, Stdout::kClosed, "Bad file descriptor", "help, closed"},
      {{"--version"}, Stdout::kClosed, "Bad file descriptor", "version, closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result r = run(c.args, "", c.to);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("korvin-table: cannot write the output: ") + c.error + "\n");
  }
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "0.35,4.00001,200000\n";
  const Result big = run({"-"}, many, Stdout::kFull);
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

}  // namespace
