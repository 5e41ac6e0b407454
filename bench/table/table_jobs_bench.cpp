// Rows per second of the real korvin-table over a file for several numbers of
// jobs, each from one run, with its ratio to -j 1 and its maximum resident
// size. Make a file with `table_bench --generate=distinct FILE 20000000`.
//
//   table_jobs_bench build/korvin-table /tmp/rows.csv [JOBS...]
//
// JOBS are numbers or "default" (no -j); the default list is 1 2 4 8 default.
// Standard output of each run goes to /dev/null. The load average beside each
// figure tells how busy the machine was.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "table/run/block_reader.h"
#include "table/run/pipeline.h"

extern char** environ;

namespace {

long long count_lines(const char* path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> buf(1 << 20);
  long long lines = 0;
  while (f.read(buf.data(), static_cast<std::streamsize>(buf.size())) || f.gcount() > 0) {
    lines +=
        korvin::count_line_ends(std::string_view(buf.data(), static_cast<std::size_t>(f.gcount())));
  }
  return lines;
}

struct Run {
  double seconds = 0;
  long max_rss_kib = 0;
  int status = -1;
};

Run run_table(const char* binary, const char* file, const std::string& jobs) {
  std::vector<std::string> args = {binary};
  if (jobs != "default") args.insert(args.end(), {"-j", jobs});
  args.push_back(file);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Run r;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, binary, &actions, nullptr, argv.data(), environ) != 0) return r;
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  rusage usage{};
  wait4(pid, &wstatus, 0, &usage);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.max_rss_kib = usage.ru_maxrss;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: table_jobs_bench KORVIN_TABLE FILE [JOBS...]\n");
    return 2;
  }
  std::vector<std::string> jobs(argv + 3, argv + argc);
  if (jobs.empty()) jobs = {"1", "2", "4", "8", "default"};
  const long long rows = count_lines(argv[2]);
  std::printf("%lld lines, %d processors available\n", rows, korvin::available_processors());
  std::printf("%8s %9s %12s %9s %10s %s\n", "jobs", "seconds", "rows/s", "ratio", "max RSS",
              "load");
  double serial_rate = 0;
  for (const std::string& j : jobs) {
    double load[1] = {0};
    getloadavg(load, 1);
    const Run r = run_table(argv[1], argv[2], j);
    if (r.status != 0 && r.status != 1) {
      std::fprintf(stderr, "korvin-table -j %s failed (status %d)\n", j.c_str(), r.status);
      return 1;
    }
    const double rate = static_cast<double>(rows) / r.seconds;
    if (j == "1") serial_rate = rate;
    std::printf("%8s %9.2f %12.0f %9s %7ld MiB %.1f\n", j.c_str(), r.seconds, rate,
                serial_rate > 0 ? std::to_string(rate / serial_rate).substr(0, 5).c_str() : "-",
                r.max_rss_kib / 1024, load[0]);
  }
  return 0;
}
