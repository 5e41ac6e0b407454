// Nanoseconds per row of the equations, on rows that all differ in
// beta and D (every call forms its kept terms anew) and on rows that share
// them in runs (most calls reuse the kept terms, only R changes). Rows are
// spread over the accepted range as flow measurement has them: beta 0.1 to
// 0.75, D 2 to 24 inches, R 10^4 to 10^7.
// Pin it to one core (taskset -c N) and compare the best of several
// repetitions (--benchmark_repetitions=10): other work on the machine moves
// single runs by 10 % and more. Steady instruction counts per row, on a
// loaded machine:
//   valgrind --tool=callgrind build/bench/models/equations_bench
//       --benchmark_filter=Api1990/run:1 --benchmark_min_time=0.05
// and divide the inclusive count of compute_api1990 by its calls.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "models/api1985_asme1984.h"
#include "models/api1990.h"
#include "models/asme1984_taps.h"
#include "models/iso2003.h"

namespace korvin {
namespace {

struct Row {
  float beta, diameter, reynolds;
};

// run_length rows in a row share beta and D.
std::vector<Row> make_rows(int run_length) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto uniform = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  std::vector<Row> rows;
  float beta = 0, diameter = 0;
  for (int i = 0; i < 4096; ++i) {
    if (i % run_length == 0) {
      beta = static_cast<float>(0.1 + 0.65 * uniform());
      diameter = static_cast<float>(2 + 22 * uniform());
    }
    rows.push_back({beta, diameter, static_cast<float>(std::pow(10.0, 4 + 3 * uniform()))});
  }
  return rows;
}

// Times evaluate over the rows, each of whose results it hands to
// benchmark::DoNotOptimize.
template <class Evaluate>
void over_rows(benchmark::State& state, int run_length, const Evaluate& evaluate) {
  const std::vector<Row> rows = make_rows(run_length);
  for (auto _ : state) {
    for (const Row& r : rows) evaluate(r);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}

template <class... Results>
void keep(Results&... results) {
  (benchmark::DoNotOptimize(results), ...);
}

void BM_Api1990(benchmark::State& state) {
  over_rows(state, static_cast<int>(state.range(0)), [](const Row& r) {
    float cd;
    std::int16_t status;
    compute_api1990(1, r.reynolds, r.beta, r.diameter, cd, status);
    keep(cd, status);
  });
}

void BM_Api1985Asme1984(benchmark::State& state) {
  over_rows(state, static_cast<int>(state.range(0)), [](const Row& r) {
    float cd1985, cd1984;
    std::int16_t status;
    compute_api1985_asme1984(1, r.reynolds, r.beta, r.diameter, cd1985, cd1984, status);
    keep(cd1985, cd1984, status);
  });
}

// Both routines on one row, as korvin-table evaluates a flange-tap row: the
// second shares what the first kept of beta (its tenth root).
void BM_HistoricRow(benchmark::State& state) {
  over_rows(state, static_cast<int>(state.range(0)), [](const Row& r) {
    float cd1990, cd1985, cd1984;
    std::int16_t status1990, status1985;
    compute_api1985_asme1984(1, r.reynolds, r.beta, r.diameter, cd1985, cd1984, status1985);
    compute_api1990(1, r.reynolds, r.beta, r.diameter, cd1990, status1990);
    keep(cd1990, cd1985, cd1984, status1990, status1985);
  });
}

// The ISO equation in double precision, on the same rows.
void BM_Iso2003(benchmark::State& state) {
  over_rows(state, static_cast<int>(state.range(0)), [](const Row& r) {
    double cd = 0;
    bool ok = compute_iso2003(r.reynolds, r.beta, r.diameter, cd);
    keep(ok, cd);
  });
}

// The four equations of a flange-tap row in korvin-table's order: the ISO
// equation first, whose roots of beta, R and the tap distances the historic
// ones take. The doubles are the singles' values, as where the inputs are
// singles' decimals.
void BM_FourEquationRow(benchmark::State& state) {
  over_rows(state, static_cast<int>(state.range(0)), [](const Row& r) {
    double cd_iso = 0;
    float cd1990, cd1985, cd1984;
    std::int16_t status1990, status1985;
    bool ok = compute_iso2003(r.reynolds, r.beta, r.diameter, cd_iso);
    compute_api1985_asme1984(1, r.reynolds, r.beta, r.diameter, cd1985, cd1984, status1985);
    compute_api1990(1, r.reynolds, r.beta, r.diameter, cd1990, status1990);
    keep(ok, cd_iso, cd1990, cd1985, cd1984, status1990, status1985);
  });
}

// The form for every tap keeps nothing, so sharing rows does not matter.
void BM_Asme1984CornerTaps(benchmark::State& state) {
  over_rows(state, 1, [](const Row& r) {
    float cd;
    std::int16_t status;
    compute_asme1984(Taps::kCorner, r.reynolds, r.beta, r.diameter, cd, status);
    keep(cd, status);
  });
}

BENCHMARK(BM_Api1990)->ArgName("run")->Arg(1)->Arg(64);
BENCHMARK(BM_Api1985Asme1984)->ArgName("run")->Arg(1)->Arg(64);
BENCHMARK(BM_HistoricRow)->ArgName("run")->Arg(1)->Arg(64);
BENCHMARK(BM_Iso2003)->ArgName("run")->Arg(1)->Arg(64);
BENCHMARK(BM_FourEquationRow)->ArgName("run")->Arg(1)->Arg(64);
BENCHMARK(BM_Asme1984CornerTaps);

}  // namespace
}  // namespace korvin

BENCHMARK_MAIN();
