// Nanoseconds per number of the shortest text of the reals korvin-table
// writes (Cds near 0.6, residuals of a few percent, either sign), by
// put_shortest and by std::to_chars, which writes the same text.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <vector>

#include "table/write/shortest_float.h"

namespace korvin {
namespace {

template <class Real>
std::vector<Real> table_like_values() {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  std::vector<Real> v;
  for (int i = 0; i < 4096; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double u = static_cast<double>(state >> 11) / 9007199254740992.0;
    v.push_back(static_cast<Real>(i % 2 == 0 ? 0.59 + 0.03 * u : 6 * u - 3));
  }
  return v;
}

template <class Real>
void BM_PutShortest(benchmark::State& state) {
  const std::vector<Real> values = table_like_values<Real>();
  char buf[kShortestRoom];
  for (auto _ : state) {
    for (const Real v : values) {
      benchmark::DoNotOptimize(put_shortest(buf, v));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

template <class Real>
void BM_ToChars(benchmark::State& state) {
  const std::vector<Real> values = table_like_values<Real>();
  char buf[kShortestRoom];
  for (auto _ : state) {
    for (const Real v : values) {
      benchmark::DoNotOptimize(std::to_chars(buf, buf + sizeof buf, v).ptr);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

BENCHMARK(BM_PutShortest<float>);
BENCHMARK(BM_ToChars<float>);
BENCHMARK(BM_PutShortest<double>);
BENCHMARK(BM_ToChars<double>);

}  // namespace
}  // namespace korvin

BENCHMARK_MAIN();
