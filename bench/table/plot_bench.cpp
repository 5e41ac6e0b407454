// Time and size of the residual plot for four panels of scattered residuals
// (about 2 % over Re 1e4..1e7, every third point outside the limits, in
// eight groups), in each format: the picture's size is reported as a counter.
// Up to kDensePoints a panel draws markers, past it density squares. And the
// cost of keeping the points of a run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "table/plot/plot.h"
#include "table/plot/plot_sample.h"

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

// The cost of keeping the plot's points: a million rows of four equations
// offered block by block (4,096 rows a block, as a 256 KiB block holds) and
// merged in order, as a run does, with and without a group per row.
void BM_PlotSample(benchmark::State& state) {
  const bool grouped = state.range(0) != 0;
  constexpr long long kRows = 1000000, kBlockRows = 4096;
  const std::string names[] = {"FT-101", "FT-102", "FT-103", "FT-104",
                               "FT-105", "FT-106", "FT-107", "FT-108"};
  for (auto _ : state) {
    PlotSample whole;
    for (long long first = 1; first <= kRows; first += kBlockRows) {
      PlotSample block;
      for (long long line = first; line < first + kBlockRows && line <= kRows; ++line) {
        const std::uint32_t group = grouped ? plot_group(block, names[line % 8]) : 0;
        for (std::size_t e = 0; e < 4; ++e)
          add_plot_point(block, e, line, {1e5 + static_cast<double>(line), 0.1, 0.5, true, group});
      }
      merge_plot_sample(whole, block);
    }
    benchmark::DoNotOptimize(plot_point_total(whole));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlotSample)->Arg(0)->Arg(1)->ArgName("grouped")->Unit(benchmark::kMillisecond);

// The sample as a run at -j 1 keeps it: two million rows of four equations
// in blocks of 7,800 rows (a 256 KiB block of 33-byte rows), each block
// taking the cuts of the sample merged before it and offering a row's points
// under one key, point by point (state.range(0) == 0, as a solved row does)
// or a row at a time (as the row loop does for measured rows); then the
// sample settled.
void BM_PlotSampleOfARun(benchmark::State& state) {
  const bool by_row = state.range(0) != 0;
  constexpr long long kRows = 2000000, kBlockRows = 7800;
  for (auto _ : state) {
    PlotSample whole, block;
    SharedPlotCuts cuts;
    for (long long first = 1; first <= kRows; first += kBlockRows) {
      clear_plot_sample(block);
      take_plot_cuts(block, cuts);
      prepare_plot_equations(block, 4);
      for (long long line = first; line < first + kBlockRows && line <= kRows; ++line) {
        const std::uint64_t key = plot_key(line);
        const double x = 1e5 + static_cast<double>(line);
        auto residual = [](std::size_t e) { return 0.1 * static_cast<double>(e + 1); };
        if (by_row) {
          const unsigned kept = count_plot_row(block, key, [&](unsigned e, double& r) {
            r = residual(e);
            return true;
          });
          for (std::size_t e = 0; e < 4; ++e)
            if (kept >> e & 1u) keep_plot_point(block, e, key, {x, residual(e), 0.5, true, 0});
          continue;
        }
        for (std::size_t e = 0; e < 4; ++e) {
          if (count_plot_residual(block, e, key, residual(e)))
            keep_plot_point(block, e, key, {x, residual(e), 0.5, true, 0});
        }
        end_plot_row(block);
      }
      merge_plot_sample(whole, block);
      share_plot_cuts(whole, cuts);
    }
    settle_plot_sample(whole);
    benchmark::DoNotOptimize(whole.series.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlotSampleOfARun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  release_plot_fonts();
  return 0;
}
