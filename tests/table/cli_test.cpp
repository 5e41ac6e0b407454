// The real korvin-table binary on small files: output, messages, exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

class TableCli : public testing::Test {
 protected:
  std::string path(const char* name) const { return dir_ + "/" + name; }

  std::string write(const char* name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }

  // Runs korvin-table with args, standard input from stdin_text.
  Result run(std::vector<std::string> args, const std::string& stdin_text = "") const {
    const std::string in = write("stdin", stdin_text);
    const std::string out = path("stdout");
    const std::string err = path("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
  std::string dir_ = [] {
    std::string t = testing::TempDir() + "korvin-table-XXXXXX";
    return std::string(mkdtemp(t.data()));
  }();
};

const std::string kHeader =
    "beta,diameter,reynolds,measured,cd_api1990,cd_api1985,cd_asme1984,residual_api1990,"
    "residual_api1985,residual_asme1984,status_api1990,status_api1985_asme1984\n";
const std::string kStartUpRow =
    "0.35,4.00001,2e+05,,0.5998782,0.5994906,0.599984,0,0.06461462,-0.017636621,0,0\n";
const std::string kSmallDRow =
    "0.6,0.5,10000,0.64,0.63853824,0.6303052,0.6203034,0.22839755,1.5148149,3.0775928,0,0\n";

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
  EXPECT_EQ(r.out, kHeader +
                       "1.2,2,1e+05,,,,,,,,103,103\n"
                       "0.35,4,99.99,0.6,,,,,,,101,101\n"
                       "0.999,6e+35,1e+05,,0.45024258,,,0,,,0,105\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(TableCli, Summary) {
  const Result r =
      run({"--summary", "-"}, "0.35,4.00001,200000,0.607\n0.6,0.5,10000,0.64\n0.55,1.939,2.5e6\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "equation,count,mean,stddev,min,max\n"
            "api1990,2,0.7008381,0.6681319,0.22839755,1.1732787\n"
            "api1985,2,1.375975,0.19634919,1.2371352,1.5148149\n"
            "asme1984,2,2.116721,1.3588781,1.155849,3.0775928\n");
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

TEST_F(TableCli, UnknownOptionAndTwoFiles) {
  const Result r = run({"--frobnicate", write("x.csv", "0.35,4,2e5\n")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "korvin-table: unknown option '--frobnicate'\nTry 'korvin-table --help'.\n");
  const Result two = run({path("x.csv"), path("x.csv")});
  EXPECT_EQ(two.status, 2);
  EXPECT_EQ(two.out, "");
}

TEST_F(TableCli, HelpAndVersion) {
  const Result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: korvin-table [--summary] [--format csv|tsv|jsonl] [FILE]\n", 0),
            0u);
  const Result version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("korvin-table ", 0), 0u);
  EXPECT_EQ(version.out.back(), '\n');
}

TEST_F(TableCli, ExampleDataSet) {
  const Result r = run({KORVIN_SOURCE_DIR "/examples/calibration.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind(kHeader, 0), 0u);
  EXPECT_GT(std::count(r.out.begin(), r.out.end(), '\n'), 5);
}

}  // namespace
