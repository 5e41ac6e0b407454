#include "table/plot/plot_sample.h"

#include <algorithm>

namespace {

// splitmix64's finaliser: a bijection, so two lines never share a key.
std::uint64_t line_key(long long line) {
  std::uint64_t z = static_cast<std::uint64_t>(line) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

bool larger_key_first(const SampledPoint& a, const SampledPoint& b) { return a.key < b.key; }

void keep(PlotSample& sample, std::size_t equation, const SampledPoint& p) {
  if (sample.series.size() <= equation) sample.series.resize(equation + 1);
  std::vector<SampledPoint>& heap = sample.series[equation];
  if (heap.size() < sample.limit) {
    heap.push_back(p);
    std::push_heap(heap.begin(), heap.end(), larger_key_first);
  } else if (!heap.empty() && p.key < heap.front().key) {
    std::pop_heap(heap.begin(), heap.end(), larger_key_first);
    heap.back() = p;
    std::push_heap(heap.begin(), heap.end(), larger_key_first);
  }
}

}  // namespace

void add_plot_point(PlotSample& sample, std::size_t equation, long long line, double reynolds,
                    double residual) {
  ++sample.total;
  keep(sample, equation, {line_key(line), line, reynolds, residual});
}

void merge_plot_sample(PlotSample& into, const PlotSample& later) {
  into.total += later.total;
  for (std::size_t e = 0; e < later.series.size(); ++e) {
    for (const SampledPoint& p : later.series[e]) keep(into, e, p);
  }
}

std::vector<std::pair<double, double>> plot_points(const PlotSample& sample, std::size_t equation) {
  if (equation >= sample.series.size()) return {};
  std::vector<SampledPoint> kept = sample.series[equation];
  std::sort(kept.begin(), kept.end(),
            [](const SampledPoint& a, const SampledPoint& b) { return a.line < b.line; });
  std::vector<std::pair<double, double>> points;
  points.reserve(kept.size());
  for (const SampledPoint& p : kept) points.emplace_back(p.reynolds, p.residual);
  return points;
}
