#include "table/plot/plot_sample.h"

#include <algorithm>

namespace korvin {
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

PlotTotals& totals_of(PlotSample& sample, std::size_t equation) {
  if (sample.totals.size() <= equation) sample.totals.resize(equation + 1);
  return sample.totals[equation];
}

// Keeps only the names that kept points still have, renumbered.
void let_go_of_unused_names(PlotSample& sample) {
  std::vector<std::uint32_t> renumbered(sample.groups.size(), kOtherGroup);
  std::vector<std::string> names;
  for (auto& heap : sample.series)
    for (SampledPoint& p : heap) {
      if (p.value.group >= renumbered.size()) continue;
      std::uint32_t& id = renumbered[p.value.group];
      if (id == kOtherGroup) {
        id = static_cast<std::uint32_t>(names.size());
        names.push_back(std::move(sample.groups[p.value.group]));
      }
      p.value.group = id;
    }
  sample.groups = std::move(names);
  sample.group_ids.clear();
  for (std::uint32_t i = 0; i < sample.groups.size(); ++i) sample.group_ids[sample.groups[i]] = i;
}

}  // namespace

std::uint32_t plot_group(PlotSample& sample, std::string_view name) {
  auto found = sample.group_ids.find(name);
  if (found != sample.group_ids.end()) return found->second;
  auto id = static_cast<std::uint32_t>(sample.groups.size());
  sample.groups.emplace_back(name);
  sample.group_ids.emplace(sample.groups.back(), id);
  return id;
}

void add_plot_point(PlotSample& sample, std::size_t equation, long long line,
                    const PlotValue& value) {
  ++sample.total;
  PlotTotals& t = totals_of(sample, equation);
  ++t.count;
  t.sum_squares += static_cast<long double>(value.residual) * value.residual;
  keep(sample, equation, {line_key(line), line, value});
}

void merge_plot_sample(PlotSample& into, const PlotSample& later) {
  std::vector<std::uint32_t> ids;
  ids.reserve(later.groups.size());
  for (const std::string& name : later.groups) ids.push_back(plot_group(into, name));
  into.total += later.total;
  for (std::size_t e = 0; e < later.totals.size(); ++e) {
    PlotTotals& t = totals_of(into, e);
    t.count += later.totals[e].count;
    t.sum_squares += later.totals[e].sum_squares;
  }
  std::size_t kept = 0;
  for (std::size_t e = 0; e < later.series.size(); ++e) {
    for (SampledPoint p : later.series[e]) {
      if (p.value.group < ids.size()) p.value.group = ids[p.value.group];
      keep(into, e, p);
    }
  }
  for (const auto& heap : into.series) kept += heap.size();
  if (!into.groups.empty() && into.groups.size() > 2 * kept + 1024) let_go_of_unused_names(into);
}

std::vector<std::string> plot_group_names(const PlotSample& sample) {
  if (sample.groups.empty()) return {};
  std::vector<std::size_t> count(sample.groups.size(), 0);
  for (const auto& heap : sample.series)
    for (const SampledPoint& p : heap)
      if (p.value.group < count.size()) ++count[p.value.group];
  std::vector<std::uint32_t> order;
  for (std::uint32_t i = 0; i < count.size(); ++i)
    if (count[i] > 0) order.push_back(i);
  auto more_points_first = [&](std::uint32_t a, std::uint32_t b) {
    return count[a] != count[b] ? count[a] > count[b] : sample.groups[a] < sample.groups[b];
  };
  const std::size_t named = std::min(order.size(), kPlotGroups);
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(named), order.end(),
                    more_points_first);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < named; ++i) names.push_back(sample.groups[order[i]]);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<PlotValue> plot_values(const PlotSample& sample, std::size_t equation) {
  if (equation >= sample.series.size()) return {};
  std::vector<SampledPoint> kept = sample.series[equation];
  std::sort(kept.begin(), kept.end(),
            [](const SampledPoint& a, const SampledPoint& b) { return a.line < b.line; });
  const std::vector<std::string> names = plot_group_names(sample);
  std::vector<std::uint32_t> legend(sample.groups.size(), kOtherGroup);
  for (std::uint32_t i = 0; i < names.size(); ++i) legend[sample.group_ids.at(names[i])] = i;
  std::vector<PlotValue> values;
  values.reserve(kept.size());
  for (SampledPoint& p : kept) {
    if (!names.empty())
      p.value.group = p.value.group < legend.size() ? legend[p.value.group] : kOtherGroup;
    values.push_back(p.value);
  }
  return values;
}

PlotTotals plot_totals(const PlotSample& sample, std::size_t equation) {
  return equation < sample.totals.size() ? sample.totals[equation] : PlotTotals{};
}

}  // namespace korvin
