#pragma once
// The points of the residual plot, a bounded number per equation. A row's
// point is kept when the hash of its line number is among the `limit`
// smallest of that equation's points: the sample is the same however the
// input was cut into blocks and whatever number of threads evaluated them,
// it spreads evenly over the file, and memory stays flat at any input size.
//   add_plot_point(s, 0, 17, 2.5e6, -0.12)   // line 17, first equation
//   plot_points(s, 0) -> {{2.5e6, -0.12}}     // in input order

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

inline constexpr std::size_t kPlotPointsPerEquation = 50000;

struct SampledPoint {
  std::uint64_t key = 0;  // hash of the line number: the sample keeps the smallest
  long long line = 0;
  double reynolds = 0;
  double residual = 0;
};

struct PlotSample {
  std::size_t limit = kPlotPointsPerEquation;
  std::vector<std::vector<SampledPoint>> series;  // each a heap, largest key first
  long long total = 0;                            // points offered, kept or not
};

void add_plot_point(PlotSample& sample, std::size_t equation, long long line, double reynolds,
                    double residual);

// Adds the points of later (the sample of another part of the input).
void merge_plot_sample(PlotSample& into, const PlotSample& later);

// The kept points of one equation as (reynolds, residual), in input order.
std::vector<std::pair<double, double>> plot_points(const PlotSample& sample, std::size_t equation);
