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

// Which values: Cds and residuals in turn, Cds alone, or residuals alone
// (whose exponent and sign vary from value to value).
enum Mix { kCdsAndResiduals, kCds, kResiduals };

template <class Real>
std::vector<Real> table_like_values(Mix mix = kCdsAndResiduals) {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  std::vector<Real> v;
  for (int i = 0; i < 4096; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double u = static_cast<double>(state >> 11) / 9007199254740992.0;
    const bool cd = mix == kCds || (mix == kCdsAndResiduals && i % 2 == 0);
    v.push_back(static_cast<Real>(cd ? 0.59 + 0.03 * u : 6 * u - 3));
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

// The texts one after another, each with its separator, as a record lays
// them out: each number's place hangs on the length of the one before. On
// the machine this was written on, residuals alone (exponent and sign
// varying from one to the next) took no longer than Cds alone: the layout's
// branches on them are not where the time goes.
template <class Real>
void BM_PutShortestInARow(benchmark::State& state) {
  const std::vector<Real> values = table_like_values<Real>(static_cast<Mix>(state.range(0)));
  std::vector<char> buf(values.size() * (kShortestRoom + 1));
  for (auto _ : state) {
    char* p = buf.data();
    for (const Real v : values) {
      p = put_shortest(p, v);
      *p++ = ',';
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

BENCHMARK(BM_PutShortest<float>);
BENCHMARK(BM_PutShortestInARow<float>)->Arg(kCdsAndResiduals)->Arg(kCds)->Arg(kResiduals);
BENCHMARK(BM_PutShortestInARow<double>)->Arg(kCdsAndResiduals)->Arg(kCds)->Arg(kResiduals);
BENCHMARK(BM_ToChars<float>);
BENCHMARK(BM_PutShortest<double>);
BENCHMARK(BM_ToChars<double>);

}  // namespace
}  // namespace korvin

BENCHMARK_MAIN();
