#include "table/plot/plot_sample.h"

#include <algorithm>
#include <bit>

namespace korvin {
namespace {

constexpr int kBucketBits = 12;

// The index-th smallest (from 0) of the keys whose bucket, key >> shift, is
// bucket: a pass over the keys, then an order of that bucket's few alone.
std::uint64_t nth_of_bucket(const std::vector<std::uint64_t>& keys, int shift, std::uint64_t bucket,
                            std::size_t index) {
  std::vector<std::uint64_t> in_bucket;
  for (std::uint64_t key : keys)
    if ((key >> shift) == bucket) in_bucket.push_back(key);
  const auto nth = in_bucket.begin() + static_cast<std::ptrdiff_t>(index);
  std::nth_element(in_bucket.begin(), nth, in_bucket.end());
  return *nth;
}

// Counts the keys of s afresh, in buckets that split the range below its cut
// (and below every key it holds).
void count_keys(PlotSeries& s) {
  detail::KeyCount& c = s.counted;
  std::uint64_t all = s.cut;
  for (std::uint64_t key : s.keys) all |= key;
  c.shift = std::max(64 - std::countl_zero(all) - kBucketBits, 0);
  c.count.assign(std::size_t{1} << kBucketBits, 0);
  for (std::uint64_t key : s.keys) ++c.count[key >> c.shift];
  c.bucket = c.count.size() - 1;
  c.through = s.keys.size();
}

// Lowers the cut to the end of the lowest bucket that has `limit` keys at or
// below it.
void follow_count(PlotSeries& s, std::size_t limit) {
  detail::KeyCount& c = s.counted;
  if (limit == 0 || c.through < limit) return;
  while (c.bucket > 0 && c.through - c.count[c.bucket] >= limit) c.through -= c.count[c.bucket--];
  // The end of the last bucket of the whole range wraps to UINT64_MAX.
  const std::uint64_t end = ((std::uint64_t{c.bucket} + 1) << c.shift) - 1;
  s.cut = std::min(s.cut, end);
}

// Keys are unique (one point per line and equation), so the `limit`
// smallest are one set however the candidates came in. The points are kept
// in the order they came: in input order, as the picture wants them.
void cut_to_limit(PlotSeries& s, std::size_t limit) {
  if (s.keys.size() <= limit) return;
  if (limit == 0) {
    s.keys.clear();
    s.points.clear();
    s.cut = 0;
    return;
  }
  detail::KeyCount& c = s.counted;
  if (c.count.empty()) {
    s.cut = detail::kth_smallest_key(s.keys, limit);
  } else {
    // A merged series has its keys counted already.
    follow_count(s, limit);
    s.cut = nth_of_bucket(s.keys, c.shift, c.bucket, limit - (c.through - c.count[c.bucket]) - 1);
    c.count.clear();
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < s.keys.size(); ++i) {
    if (s.keys[i] > s.cut) continue;
    s.keys[kept] = s.keys[i];
    s.points[kept] = s.points[i];
    ++kept;
  }
  s.keys.resize(kept);
  s.points.resize(kept);
}

// The most candidates whose room a merged series takes at once.
constexpr std::size_t kMostRoomTaken = std::size_t{1} << 24;

using detail::candidate_room;

PlotSeries& series_of(PlotSample& sample, std::size_t equation) {
  if (sample.series.size() <= equation) sample.series.resize(equation + 1);
  return sample.series[equation];
}

// The sample of a series that may still hold more candidates.
PlotSeries sampled(const PlotSeries& s, std::size_t limit) {
  PlotSeries copy = s;
  cut_to_limit(copy, limit);
  return copy;
}

PlotTotals& totals_of(PlotSample& sample, std::size_t equation) {
  if (sample.totals.size() <= equation) sample.totals.resize(equation + 1);
  return sample.totals[equation];
}

// Adds the squares of the unsummed residuals to sums[e] (zeros beyond
// totals), each rounded to extended precision and added in its order; the
// equations go side by side so that their additions overlap.
void sum_unsummed(const PlotSample& sample, std::vector<long double>& sums) {
  const std::size_t n = sample.series.size();
  sums.assign(n, 0);
  std::size_t common = SIZE_MAX;
  for (std::size_t e = 0; e < n; ++e) {
    if (e < sample.totals.size()) sums[e] = sample.totals[e].sum_squares;
    common = std::min(common, sample.series[e].unsummed.size());
  }
  if (n == 4) {
    const double* r0 = sample.series[0].unsummed.data();
    const double* r1 = sample.series[1].unsummed.data();
    const double* r2 = sample.series[2].unsummed.data();
    const double* r3 = sample.series[3].unsummed.data();
    long double s0 = sums[0], s1 = sums[1], s2 = sums[2], s3 = sums[3];
    for (std::size_t i = 0; i < common; ++i) {
      s0 += static_cast<long double>(r0[i]) * r0[i];
      s1 += static_cast<long double>(r1[i]) * r1[i];
      s2 += static_cast<long double>(r2[i]) * r2[i];
      s3 += static_cast<long double>(r3[i]) * r3[i];
    }
    sums[0] = s0, sums[1] = s1, sums[2] = s2, sums[3] = s3;
  } else {
    common = 0;
  }
  for (std::size_t e = 0; e < n; ++e) {
    const std::vector<double>& r = sample.series[e].unsummed;
    long double sum = sums[e];
    for (std::size_t i = common; i < r.size(); ++i) sum += static_cast<long double>(r[i]) * r[i];
    sums[e] = sum;
  }
  // The rows held came after the series' unsummed.
  if (sample.residual_rows != 0) {
    const double* r = sample.row_residuals.data();
    long double s0 = sums[0], s1 = sums[1], s2 = sums[2], s3 = sums[3];
    for (std::size_t i = 0; i < sample.residual_rows; ++i, r += PlotSample::kRowEquations) {
      s0 += static_cast<long double>(r[0]) * r[0];
      s1 += static_cast<long double>(r[1]) * r[1];
      s2 += static_cast<long double>(r[2]) * r[2];
      s3 += static_cast<long double>(r[3]) * r[3];
    }
    sums[0] = s0, sums[1] = s1, sums[2] = s2, sums[3] = s3;
  }
}

long long unsummed_count(const PlotSample& sample, std::size_t equation) {
  if (equation >= sample.series.size()) return 0;
  const auto held = static_cast<long long>(sample.series[equation].unsummed.size());
  return equation < PlotSample::kRowEquations ? held + sample.row_counts[equation] : held;
}

void forget_row_residuals(PlotSample& sample) {
  sample.residual_rows = 0;
  for (long long& n : sample.row_counts) n = 0;
}

// Puts the unsummed residuals into the totals, sums and counts.
void settle_sums(PlotSample& sample) {
  std::vector<long double> sums;
  sum_unsummed(sample, sums);
  for (std::size_t e = 0; e < sums.size(); ++e) {
    const long long n = unsummed_count(sample, e);
    if (n == 0) continue;
    PlotTotals& t = totals_of(sample, e);
    t.sum_squares = sums[e];
    t.count += n;
    sample.total += n;
    sample.series[e].unsummed.clear();
  }
  forget_row_residuals(sample);
  sample.unsummed_rows = 0;
}

// Keeps only the names that kept points still have, renumbered.
void let_go_of_unused_names(PlotSample& sample) {
  settle_plot_sample(sample);
  // Not kOtherGroup: that is an id like any other here, the eleventh.
  constexpr std::uint32_t kUnseen = UINT32_MAX;
  std::vector<std::uint32_t> renumbered(sample.groups.size(), kUnseen);
  std::vector<std::string> names;
  for (PlotSeries& s : sample.series)
    for (PlotValue& p : s.points) {
      if (p.group >= renumbered.size()) continue;
      std::uint32_t& id = renumbered[p.group];
      if (id == kUnseen) {
        id = static_cast<std::uint32_t>(names.size());
        names.push_back(std::move(sample.groups[p.group]));
      }
      p.group = id;
    }
  sample.groups = std::move(names);
  sample.group_ids.clear();
  for (std::uint32_t i = 0; i < sample.groups.size(); ++i) sample.group_ids[sample.groups[i]] = i;
}

// Adds the candidates i to end of from that pass the cut of s, counted, and
// gives end. Flattened, as the push of a point is left out of line else.
[[gnu::flatten]] std::size_t take_candidates(PlotSeries& s, const PlotSeries& from, std::size_t i,
                                             std::size_t end,
                                             const std::vector<std::uint32_t>& ids) {
  detail::KeyCount& c = s.counted;
  for (; i < end; ++i) {
    const std::uint64_t key = from.keys[i];
    if (key > s.cut) continue;
    const std::uint64_t bucket = key >> c.shift;
    ++c.count[bucket];
    c.through += bucket <= c.bucket;
    s.keys.push_back(key);
    s.points.push_back(from.points[i]);
    PlotValue& p = s.points.back();
    if (p.group < ids.size()) p.group = ids[p.group];
  }
  return end;
}

}  // namespace

namespace detail {

void sum_unsummed_now(PlotSample& sample) { settle_sums(sample); }

void cut_candidates(PlotSeries& s, std::size_t limit) { cut_to_limit(s, limit); }

// Candidates are spread evenly below the cut they passed, so a count of
// their leading bits, in one pass over the keys, leaves only the few keys of
// one bucket to be ordered. Keys bunched in one bucket are ordered all the
// same, only slower.
std::uint64_t kth_smallest_key(const std::vector<std::uint64_t>& keys, std::size_t k) {
  std::uint64_t all = 0;
  for (std::uint64_t key : keys) all |= key;
  const int bits = 64 - std::countl_zero(all);
  const int shift = std::max(bits - kBucketBits, 0);
  std::vector<std::uint32_t> count(std::size_t{1} << kBucketBits, 0);
  for (std::uint64_t key : keys) ++count[key >> shift];
  std::size_t bucket = 0, below = 0;
  while (below + count[bucket] < k) below += count[bucket++];
  return nth_of_bucket(keys, shift, bucket, k - below - 1);
}

}  // namespace detail

std::uint32_t plot_group(PlotSample& sample, std::string_view name) {
  auto found = sample.group_ids.find(name);
  if (found != sample.group_ids.end()) return found->second;
  auto id = static_cast<std::uint32_t>(sample.groups.size());
  sample.groups.emplace_back(name);
  sample.group_ids.emplace(sample.groups.back(), id);
  return id;
}

void prepare_plot_equations(PlotSample& sample, std::size_t count) {
  if (sample.series.size() < count) sample.series.resize(count);
  if (sample.totals.size() < count) sample.totals.resize(count);
  constexpr std::size_t kRoom = detail::kUnsummedBatch * PlotSample::kRowEquations;
  if (count >= PlotSample::kRowEquations && sample.row_residuals.size() < kRoom)
    sample.row_residuals.resize(kRoom);
}

void add_plot_point(PlotSample& sample, std::size_t equation, long long line,
                    const PlotValue& value) {
  prepare_plot_equations(sample, equation + 1);
  const std::uint64_t key = plot_key(line);
  if (count_plot_residual(sample, equation, key, value.residual))
    keep_plot_point(sample, equation, key, value);
  end_plot_row(sample);
}

void merge_plot_sample(PlotSample& into, const PlotSample& later) {
  std::vector<std::uint32_t> ids;
  ids.reserve(later.groups.size());
  for (const std::string& name : later.groups) ids.push_back(plot_group(into, name));
  into.total += plot_point_total(later);
  // Each part's sum is formed alone and added whole, in order.
  settle_sums(into);
  std::vector<long double> sums;
  sum_unsummed(later, sums);
  for (std::size_t e = 0; e < later.totals.size(); ++e) {
    PlotTotals& t = totals_of(into, e);
    t.count += later.totals[e].count + unsummed_count(later, e);
    t.sum_squares += e < sums.size() ? sums[e] : later.totals[e].sum_squares;
  }
  for (std::size_t e = 0; e < later.series.size(); ++e) {
    PlotSeries& s = series_of(into, e);
    const PlotSeries& from = later.series[e];
    const detail::KeyCount& c = s.counted;
    // The merged candidates grow to twice the limit, then are cut: their
    // room is taken once, not regrown (and its pages touched afresh) by
    // doubling.
    const std::size_t room = candidate_room(into.limit);
    if (s.keys.size() + from.keys.size() > s.keys.capacity() && s.keys.capacity() < room &&
        room <= kMostRoomTaken) {
      s.keys.reserve(room);
      s.points.reserve(room);
    }
    if (into.limit == 0) continue;
    if (c.count.empty()) count_keys(s);
    // In runs that fill the candidates up to twice the limit, then a cut.
    for (std::size_t i = 0; i < from.keys.size();) {
      const std::size_t end = std::min(from.keys.size(), i + (room - s.keys.size()));
      i = take_candidates(s, from, i, end, ids);
      if (s.keys.size() >= room) {
        cut_to_limit(s, into.limit);
        count_keys(s);
      }
    }
    follow_count(s, into.limit);
  }
  // As many as the sample holds (the candidates beyond it do not count).
  std::size_t kept = 0;
  for (const PlotSeries& s : into.series) kept += std::min(s.points.size(), into.limit);
  if (!into.groups.empty() && into.groups.size() > 2 * kept + 1024) let_go_of_unused_names(into);
}

void share_plot_cuts(const PlotSample& merged, SharedPlotCuts& cuts) {
  const std::size_t n = std::min(merged.series.size(), SharedPlotCuts::kEquations);
  for (std::size_t e = 0; e < n; ++e)
    cuts.cut[e].store(merged.series[e].cut, std::memory_order_relaxed);
}

void take_plot_cuts(PlotSample& sample, const SharedPlotCuts& cuts) {
  for (std::size_t e = 0; e < SharedPlotCuts::kEquations; ++e) {
    const std::uint64_t cut = cuts.cut[e].load(std::memory_order_relaxed);
    if (cut == UINT64_MAX) continue;
    PlotSeries& s = series_of(sample, e);
    s.cut = std::min(s.cut, cut);
  }
}

void clear_plot_sample(PlotSample& sample) {
  for (PlotSeries& s : sample.series) {
    s.keys.clear();
    s.points.clear();
    s.unsummed.clear();
    s.cut = UINT64_MAX;
  }
  sample.totals.clear();
  sample.groups.clear();
  sample.group_ids.clear();
  sample.total = 0;
  sample.unsummed_rows = 0;
  forget_row_residuals(sample);
}

void settle_plot_sample(PlotSample& sample) {
  for (PlotSeries& s : sample.series) cut_to_limit(s, sample.limit);
  settle_sums(sample);
}

std::vector<std::string> plot_group_names(const PlotSample& sample) {
  if (sample.groups.empty()) return {};
  std::vector<std::size_t> count(sample.groups.size(), 0);
  auto count_groups = [&](const std::vector<PlotValue>& points) {
    for (const PlotValue& p : points)
      if (p.group < count.size()) ++count[p.group];
  };
  for (const PlotSeries& s : sample.series) {
    if (s.points.size() <= sample.limit) {
      count_groups(s.points);
    } else {
      count_groups(sampled(s, sample.limit).points);
    }
  }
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
  const PlotSeries* kept = &sample.series[equation];
  PlotSeries cut;
  if (kept->keys.size() > sample.limit) {
    cut = sampled(*kept, sample.limit);
    kept = &cut;
  }
  // Already in input order when the parts came in order: then no order of
  // the lines is formed.
  bool in_order = true;
  for (std::size_t i = 1; i < kept->keys.size() && in_order; ++i)
    in_order = plot_key_line(kept->keys[i - 1]) < plot_key_line(kept->keys[i]);
  std::vector<std::size_t> order;
  if (!in_order) {
    std::vector<long long> lines;
    lines.reserve(kept->keys.size());
    for (std::uint64_t key : kept->keys) lines.push_back(plot_key_line(key));
    order.resize(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return lines[a] < lines[b]; });
  }
  const std::vector<std::string> names = plot_group_names(sample);
  std::vector<std::uint32_t> legend(sample.groups.size(), kOtherGroup);
  for (std::uint32_t i = 0; i < names.size(); ++i) legend[sample.group_ids.at(names[i])] = i;
  std::vector<PlotValue> values;
  values.reserve(kept->points.size());
  for (std::size_t k = 0; k < kept->points.size(); ++k) {
    PlotValue v = kept->points[in_order ? k : order[k]];
    if (!names.empty()) v.group = v.group < legend.size() ? legend[v.group] : kOtherGroup;
    values.push_back(v);
  }
  return values;
}

long long plot_point_total(const PlotSample& sample) {
  long long total = sample.total;
  for (const PlotSeries& s : sample.series) total += static_cast<long long>(s.unsummed.size());
  for (long long n : sample.row_counts) total += n;
  return total;
}

PlotTotals plot_totals(const PlotSample& sample, std::size_t equation) {
  if (equation >= sample.totals.size()) return {};
  std::vector<long double> sums;
  sum_unsummed(sample, sums);
  return {sample.totals[equation].count + unsummed_count(sample, equation),
          equation < sums.size() ? sums[equation] : sample.totals[equation].sum_squares};
}

}  // namespace korvin
