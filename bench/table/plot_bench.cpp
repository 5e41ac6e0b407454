// Time and size of the residual plot for four series of scattered residuals
// (about 2 % over Re 1e4..1e7): the SVG's size is reported as a counter.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "table/plot/plot.h"

namespace {

std::vector<PlotSeries> generate(std::int64_t points_in_all) {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  std::vector<PlotSeries> series = {
      {"API 1990", {}}, {"API 1985", {}}, {"ASME 1984", {}}, {"ISO 5167-2:2003", {}}};
  for (std::int64_t i = 0; i < points_in_all; ++i)
    series[i % 4].points.push_back({std::pow(10.0, 4 + 3 * next()), 4 * next() - 2});
  return series;
}

void BM_ResidualPlot(benchmark::State& state) {
  auto series = generate(state.range(0));
  std::string svg, error;
  for (auto _ : state) {
    if (!render_residual_plot("Residuals", series, svg, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["svg_bytes"] = static_cast<double>(svg.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResidualPlot)->Arg(200)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  release_plot_fonts();
  return 0;
}
