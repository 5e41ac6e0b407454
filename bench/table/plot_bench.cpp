// Time and size of the residual plot for four panels of scattered residuals
// (about 2 % over Re 1e4..1e7, every third point outside the limits, in
// eight groups), in each format: the picture's size is reported as a counter.
// Up to kDensePoints a panel draws markers, past it density squares.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "table/plot/plot.h"

namespace {

using namespace korvin;

PlotPicture generate(std::int64_t points_in_all) {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  PlotPicture picture;
  picture.title = "Residuals";
  picture.group_title = "meter";
  for (int g = 0; g < 8; ++g) picture.groups.push_back("meter " + std::to_string(g + 1));
  for (const char* l : {"API 1990", "API 1985", "ASME 1984", "ISO 5167-2:2003"})
    picture.panels.push_back({l, {}, 0, 0, false});
  picture.panels[3].uncertainty_band = true;
  for (std::int64_t i = 0; i < points_in_all; ++i)
    picture.panels[static_cast<std::size_t>(i % 4)].points.push_back(
        {std::pow(10.0, 4 + 3 * next()), 4 * next() - 2, 0.5 + 0.2 * next(), i % 3 != 0,
         static_cast<std::uint32_t>(i % 8)});
  for (auto& p : picture.panels) p.count = static_cast<long long>(p.points.size());
  return picture;
}

void BM_ResidualPlot(benchmark::State& state) {
  const auto format = static_cast<PlotFormat>(state.range(1));
  const PlotPicture picture = generate(state.range(0));
  std::string bytes, error;
  for (auto _ : state) {
    if (!render_plot(picture, format, bytes, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResidualPlot)
    ->ArgsProduct({{200, 10000, 200000},
                   {static_cast<int>(PlotFormat::kSvg), static_cast<int>(PlotFormat::kPng),
                    static_cast<int>(PlotFormat::kPdf)}})
    ->ArgNames({"points", "format"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  release_plot_fonts();
  return 0;
}
