// The real korvin-table binary on small files: output, messages, exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

// How standard input and output are attached: stdin_text from a file or
// through a pipe (written again and again while keep_writing), standard
// output to a file of the test's or to stdout_path.
struct How {
  bool pipe = false;
  bool keep_writing = false;
  const char* stdout_path = nullptr;
};

class TableCli : public testing::Test {
 protected:
  std::string path(const char* name) const { return dir_ + "/" + name; }

  std::string write(const char* name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }

  // Runs korvin-table with args, standard input from stdin_text.
  Result run(std::vector<std::string> args, const std::string& stdin_text = "",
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
    if (how.pipe) {
      posix_spawn_file_actions_adddup2(&actions, p[0], 0);
    } else {
      posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    args.insert(args.begin(), KORVIN_TABLE_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Result r;
    pid_t pid;
    const int spawned =
        posix_spawn(&pid, KORVIN_TABLE_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (how.pipe) close(p[0]);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << KORVIN_TABLE_BINARY;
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
    r.out = how.stdout_path != nullptr ? "" : read_file(out);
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
  EXPECT_EQ(help.out.rfind("Usage: korvin-table [--summary] [FILE]\n", 0), 0u);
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
  for (const char* mode : {"", "--summary"}) {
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
      {{"-j"}, "korvin-table: option '-j' needs a number\n" + try_help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args.back() : ""));
    const Result r = run(c.args, "0.35,4.00001,200000\n");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 2);
    EXPECT_EQ(r.out, c.err.empty() ? kHeader + kStartUpRow : "");
  }
}

}  // namespace
