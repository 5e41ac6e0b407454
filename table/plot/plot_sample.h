#pragma once
// The points of the residual plot, a bounded number per equation. A row's
// point is kept when the hash of its line number is among the `limit`
// smallest of that equation's points: the sample is the same however the
// input was cut into blocks and whatever number of threads evaluated them,
// it spreads evenly over the file, and memory stays flat at any input size.
// Beside the sample, each equation's count and sum of squares over every
// point offered give the panel's n and rms.
//   add_plot_point(s, 0, 17, {2.5e6, -0.12})   // line 17, first equation
//   plot_values(s, 0) -> {{2.5e6, -0.12, ...}}  // in input order
//
// Groups (the values of the --plot-by column) are kept by name with each
// sampled point. The picture names the kPlotGroups groups with the most
// points in the sample (ties to the name first in byte order), in the order
// of their names, and draws the rest as "other": a choice made from the
// sample alone, so again the same for any cutting and any number of jobs.
//   g = plot_group(s, "meter A"); add_plot_point(s, 0, 17, {2.5e6, -0.12, 0, true, g})
//   plot_group_names(s) -> {"meter A"}

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvin {

inline constexpr std::size_t kPlotPointsPerEquation = 50000;
inline constexpr std::size_t kPlotGroups = 10;
inline constexpr std::uint32_t kOtherGroup = kPlotGroups;

namespace detail {
// Lets the names be looked up by a string_view, without a copy.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
}  // namespace detail

// What one row gives one equation's panel.
struct PlotValue {
  double x = 0;            // Re, beta or D, as the picture's x axis asks
  double residual = 0;     // percent
  double uncertainty = 0;  // percent; 0 where the equation gives none
  bool inside_limits = true;
  // In a PlotSample an id of plot_group; from plot_values an index of
  // plot_group_names, or kOtherGroup.
  std::uint32_t group = 0;

  bool operator==(const PlotValue&) const = default;
};

// The count and sum of squared residuals of every point offered (in a
// PlotSample's totals, of those summed so far: plot_totals gives them all).
struct PlotTotals {
  long long count = 0;
  long double sum_squares = 0;
};

namespace detail {
// The keys of a merged series counted by their leading bits: as parts come
// in, the end of the bucket that holds the limit-th smallest key is a cut
// (at least `limit` keys are at or below it), close above that key, so that
// later blocks refuse nearly every point the sample will not keep.
struct KeyCount {
  std::vector<std::uint32_t> count;  // per bucket; empty when not yet counted
  int shift = 0;                     // key >> shift is its bucket
  std::size_t bucket = 0;            // the lowest with `limit` keys up to its end
  std::size_t through = 0;           // the keys of the buckets up to `bucket`
};
}  // namespace detail

// One equation's candidates: the `limit` smallest keys among them are its
// sample. They are cut down to those only when twice as many have gathered,
// so that a point costs O(1) on average; a key above `cut` (the largest kept
// at the last cut, or lower: see KeyCount) can never be among them again and
// is refused at once. The keys are kept apart from the points: a cut reads
// the keys alone to find the new one.
struct PlotSeries {
  std::vector<std::uint64_t> keys;  // of the points, hashes of their lines
  std::vector<PlotValue> points;    // in the order they came
  std::uint64_t cut = UINT64_MAX;
  detail::KeyCount counted;  // in a sample that parts are merged into
  // The residuals offered but not yet in the totals (their count and sum of
  // squares), in the order they came. They are summed later, the equations
  // side by side, with the same roundings: an extended sum kept in memory
  // row by row costs a slow store and load per point, and one sum alone
  // waits on each addition.
  std::vector<double> unsummed;
};

struct PlotSample {
  std::size_t limit = kPlotPointsPerEquation;
  std::vector<PlotSeries> series;   // per equation
  std::vector<PlotTotals> totals;   // per equation
  std::vector<std::string> groups;  // the names of the group ids
  std::unordered_map<std::string, std::uint32_t, detail::NameHash, std::equal_to<>> group_ids;
  // Points offered, kept or not, whose residuals are summed (see
  // plot_point_total).
  long long total = 0;
  // Rows offered since the residuals were last summed: no series holds more
  // unsummed, so one count per row bounds them all (see end_plot_row).
  std::size_t unsummed_rows = 0;
  // The residuals of the first kRowEquations equations offered a row at a
  // time (count_plot_row), not yet summed: row by row, a missing residual
  // as +0, which leaves a sum as it is; with the count of those present.
  // A residual offered alone sums these first, so that the series' unsummed
  // all came before them, and each sum is formed in input order.
  static constexpr std::size_t kRowEquations = 4;
  std::vector<double> row_residuals;  // room for a batch, taken when prepared
  std::size_t residual_rows = 0;
  long long row_counts[kRowEquations] = {};
};

// The id of a group name in this sample, added when new.
std::uint32_t plot_group(PlotSample& sample, std::string_view name);

// The key of a line's points, one for every equation of the line:
// splitmix64's finaliser, a bijection, so two lines never share a key.
inline std::uint64_t plot_key(long long line) {
  std::uint64_t z = static_cast<std::uint64_t>(line) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace detail {
// The inverse of an odd number modulo 2^64, by Newton's iteration (each step
// doubles the bits that are right; an odd m is its own inverse to 3 bits).
constexpr std::uint64_t inverse_of_odd(std::uint64_t m) {
  std::uint64_t x = m;
  for (int i = 0; i < 5; ++i) x *= 2 - m * x;
  return x;
}
}  // namespace detail

// The line of a key: plot_key undone, step by step, so that a sample keeps
// no line beside the key.
inline long long plot_key_line(std::uint64_t key) {
  std::uint64_t z = key ^ (key >> 31) ^ (key >> 62);
  z *= detail::inverse_of_odd(0x94D049BB133111EBull);
  z ^= (z >> 27) ^ (z >> 54);
  z *= detail::inverse_of_odd(0xBF58476D1CE4E5B9ull);
  z ^= (z >> 30) ^ (z >> 60);
  return static_cast<long long>(z - 0x9E3779B97F4A7C15ull);
}

void add_plot_point(PlotSample& sample, std::size_t equation, long long line,
                    const PlotValue& value);

// Gives the sample the series and totals of the equations below count, so
// that count_plot_residual and keep_plot_point may be used for them.
void prepare_plot_equations(PlotSample& sample, std::size_t count);

namespace detail {
// The most residuals an equation holds unsummed: few enough to stay in the
// nearest cache beside the rows' own work.
inline constexpr std::size_t kUnsummedBatch = 1024;
// Adds every equation's unsummed residuals to its totals.
void sum_unsummed_now(PlotSample& sample);
}  // namespace detail

// add_plot_point in steps, for the row loop: a row's key is taken once for
// all its points, a point's value is formed only when it is still a
// candidate (most are not), and the residuals held are bounded once per row.
// The equations must have been prepared.
//   if (count_plot_residual(s, e, key, r)) keep_plot_point(s, e, key, {x, r, ...});
//   ...the row's other equations alike...
//   end_plot_row(s);
//
// Adds the residual to the equation's totals (counted when it is summed);
// true when the key is at or below the equation's cut, so that the point is
// to be kept. At most one residual per equation between two end_plot_row.
[[gnu::always_inline]] inline bool count_plot_residual(PlotSample& sample, std::size_t equation,
                                                       std::uint64_t key, double residual) {
  if (sample.residual_rows != 0) detail::sum_unsummed_now(sample);
  PlotSeries& s = sample.series[equation];
  s.unsummed.push_back(residual);
  return key <= s.cut;
}

// The row loop's way for a row of the first kRowEquations equations, all
// prepared: residual(e, r) gives equation e's residual in r, false when it
// has none. Counts the row's residuals and gives the mask (bit e) of the
// equations whose cut the key passes, so that their points are to be kept.
// Neither count_plot_residual nor end_plot_row is called for such a row.
template <class Residual>
[[gnu::always_inline]] inline unsigned count_plot_row(PlotSample& sample, std::uint64_t key,
                                                      Residual residual) {
  double* slot = sample.row_residuals.data() + sample.residual_rows * PlotSample::kRowEquations;
  const PlotSeries* series = sample.series.data();
  unsigned kept = 0;
#pragma GCC unroll 4
  for (unsigned e = 0; e < PlotSample::kRowEquations; ++e) {
    double r = 0;
    const bool present = residual(e, r);
    slot[e] = present ? r : 0.0;
    sample.row_counts[e] += present;
    // Without a branch: whether a key passes is a coin's toss.
    kept |= (unsigned{present} & unsigned{key <= series[e].cut}) << e;
  }
  if (++sample.residual_rows >= detail::kUnsummedBatch) detail::sum_unsummed_now(sample);
  return kept;
}

// Ends a row's points: its residuals are summed with the others' once the
// rows held reach the batch.
[[gnu::always_inline]] inline void end_plot_row(PlotSample& sample) {
  if (++sample.unsummed_rows >= detail::kUnsummedBatch) detail::sum_unsummed_now(sample);
}

namespace detail {
// The k-th smallest of keys (1 <= k <= keys.size()), keys left as they are.
std::uint64_t kth_smallest_key(const std::vector<std::uint64_t>& keys, std::size_t k);
}  // namespace detail

namespace detail {
// The most candidates a series gathers before they are cut down to the
// limit: each cut reads them all, so they are let grow well past it.
constexpr std::size_t candidate_room(std::size_t limit) {
  return limit <= SIZE_MAX / 2 ? limit + limit : SIZE_MAX;
}
// Cuts the candidates of s down to the limit smallest keys.
void cut_candidates(PlotSeries& s, std::size_t limit);
}  // namespace detail

// Keeps the point as a candidate of the equation (nothing when its key is
// above the cut), cutting the candidates down when they have doubled.
// Inlined: the row loop calls it for every point below a cut.
[[gnu::always_inline]] inline void keep_plot_point(PlotSample& sample, std::size_t equation,
                                                   std::uint64_t key, const PlotValue& value) {
  PlotSeries& s = sample.series[equation];
  if (key > s.cut || sample.limit == 0) return;
  s.keys.push_back(key);
  s.points.push_back(value);
  if (s.keys.size() >= detail::candidate_room(sample.limit))
    detail::cut_candidates(s, sample.limit);
}

// Adds the points of later (the sample of the part of the input after into's),
// its group ids mapped to into's names. Names no kept point has any more are
// let go, so that the names too stay bounded.
void merge_plot_sample(PlotSample& into, const PlotSample& later);

// The cuts of the sample of the input merged so far, for the threads that
// fill the samples of later blocks: a key above its equation's cut can never
// be in the sample of the whole (as many points as it holds are known at or
// below the cut), so a block refuses it at once. The picture stays the same
// whenever the cuts are read; a block only gathers fewer candidates.
struct SharedPlotCuts {
  static constexpr std::size_t kEquations = 8;  // beyond: not shared
  SharedPlotCuts() {
    for (auto& c : cut) c.store(UINT64_MAX, std::memory_order_relaxed);
  }
  std::atomic<std::uint64_t> cut[kEquations];
};

// Publishes the cuts of merged, the sample of the input so far.
void share_plot_cuts(const PlotSample& merged, SharedPlotCuts& cuts);

// Refuses in sample, a block's, the keys above the shared cuts.
void take_plot_cuts(PlotSample& sample, const SharedPlotCuts& cuts);

// Empties the sample for another part of the input, keeping its limit and
// the room its points had (a block's sample is refilled block after block).
void clear_plot_sample(PlotSample& sample);

// Cuts every equation's candidates down to its sample. The readers below give
// the same without it, but each then cuts a copy.
void settle_plot_sample(PlotSample& sample);

// The groups the picture names: at most kPlotGroups, in byte order; none
// when no point has a group.
std::vector<std::string> plot_group_names(const PlotSample& sample);

// The kept points of one equation, in input order, each group an index of
// plot_group_names (or kOtherGroup).
std::vector<PlotValue> plot_values(const PlotSample& sample, std::size_t equation);

// The points offered to every equation, kept or not.
long long plot_point_total(const PlotSample& sample);

// The totals of one equation (zero for one never offered a point).
PlotTotals plot_totals(const PlotSample& sample, std::size_t equation);

}  // namespace korvin
