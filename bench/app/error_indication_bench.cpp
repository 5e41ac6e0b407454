// The processor share of one error indication on the real clock: it waits
// four seconds and should sleep through nearly all of them. Counters: the
// processor time, its share of a core, and the wake-ups (sleeps ended) and
// clock readings per second of the wait.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "app/error_indication.h"
#include "console/console.h"
#include "screen/app_state.h"
#include "screen/main_screen.h"

namespace korvin {

namespace {

// A terminal that draws nothing, with the system's clock and real sleeps.
class RealClockTerminal : public Terminal {
 public:
  void present(const Screen&) override {}
  Key read_key() override { return Key{}; }
  bool key_waiting() override { return false; }
  void beep() override {}
  ClockReading clock() override {
    ++readings;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto since_second = now - std::chrono::system_clock::from_time_t(seconds);
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count() / 10;
    return ClockReading{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(hundredths)};
  }
  void set_cursor(CursorShape) override {}
  long readings = 0;
  void sleep_ms(int milliseconds) override {
    ++sleeps;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  long sleeps = 0;
  void restore() override {}
};

double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_IndicateError(benchmark::State& state) {
  RealClockTerminal terminal;
  const ConsoleAttachment attachment(terminal);
  app = AppState{};
  console_set_print_area(1, 25);
  draw_main_screen();
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    app.saved_beta = app.beta;
    app.saved_diameter = app.diameter;
    app.saved_reynolds = app.reynolds;
    app.saved_measured_cd = app.measured_cd;
    const double cpu_start = process_cpu_seconds();
    const auto wall_start = std::chrono::steady_clock::now();
    indicate_error();
    cpu += process_cpu_seconds() - cpu_start;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["cpu_percent_of_core"] = 100 * cpu / wall;
  state.counters["wakeups_per_s"] = static_cast<double>(terminal.sleeps) / wall;
  state.counters["clock_reads_per_s"] = static_cast<double>(terminal.readings) / wall;
}

BENCHMARK(BM_IndicateError)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace korvin

BENCHMARK_MAIN();
