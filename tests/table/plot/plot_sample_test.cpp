#include "table/plot/plot_sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace korvin {
namespace {

using Values = std::vector<PlotValue>;

// A point per line of `lines`, two equations, the second with every third
// line only (as when an equation refuses some rows); the group of a line is
// named by group_of.
template <typename GroupOf>
PlotSample sample_of(long long first, long long last, std::size_t limit, GroupOf group_of) {
  PlotSample s;
  s.limit = limit;
  for (long long line = first; line <= last; ++line) {
    std::uint32_t group = plot_group(s, group_of(line));
    add_plot_point(s, 0, line, {1000.0 * static_cast<double>(line), 0.5, 0, true, group});
    if (line % 3 == 0)
      add_plot_point(s, 1, line, {static_cast<double>(line), -0.25, 0.6, line % 2 == 0, group});
  }
  return s;
}

PlotSample sample_of(long long first, long long last, std::size_t limit) {
  return sample_of(first, last, limit, [](long long) { return std::string(); });
}

TEST(PlotSample, BelowTheLimitEveryPointIsKeptInInputOrder) {
  PlotSample s;
  add_plot_point(s, 0, 9, {3e5, 0.1});
  add_plot_point(s, 0, 2, {1e5, -0.2, 0.5, false});
  add_plot_point(s, 2, 5, {2e5, 0.3});
  EXPECT_EQ(plot_values(s, 0), (Values{{1e5, -0.2, 0.5, false}, {3e5, 0.1}}));
  EXPECT_EQ(plot_values(s, 1), Values{}) << "an equation with no point";
  EXPECT_EQ(plot_values(s, 2), (Values{{2e5, 0.3}}));
  EXPECT_EQ(plot_values(s, 7), Values{}) << "beyond the equations seen";
  EXPECT_EQ(plot_point_total(s), 3);
  EXPECT_EQ(plot_totals(s, 0).count, 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(plot_totals(s, 0).sum_squares), 0.01 + 0.04);
  EXPECT_EQ(plot_totals(s, 1).count, 0);
}

// Over the limit the totals still count every point: n and rms are of all
// the residuals, not of the sample.
TEST(PlotSample, TotalsCoverEveryPointOffered) {
  const PlotSample s = sample_of(1, 3000, 10);
  EXPECT_EQ(plot_values(s, 0).size(), 10u);
  EXPECT_EQ(plot_totals(s, 0).count, 3000);
  EXPECT_DOUBLE_EQ(static_cast<double>(plot_totals(s, 0).sum_squares), 3000 * 0.25);
  EXPECT_EQ(plot_totals(s, 1).count, 1000);
}

// The rms of a panel is of the sum of squares formed as one extended sum per
// part, point by point in input order, the parts' sums added in order: the
// sums are put off and formed for the equations side by side, and must give
// those bits exactly, for four equations and for another number of them,
// offered point by point or a row at a time or both in turn.
TEST(PlotSample, SumsOfSquaresAreTheOrderedExtendedSums) {
  struct Case {
    std::size_t equations;
    std::vector<long long> part_ends;  // the last line of each part
    // 0: every line point by point; 1: every line a row at a time; k: a row
    // at a time but every k-th line point by point.
    long long by_row;
    const char* why;
  };
  const Case cases[] = {
      {4, {3000}, 0, "four equations, one part"},
      {4, {1, 700, 701, 3000}, 0, "four equations, parts of one line and more"},
      {3, {1000, 3000}, 0, "three equations"},
      {4, {1, 700, 701, 3000}, 1, "rows, some without a residual"},
      {4, {2999, 3000}, 3, "rows and points in turn, each summed in its order"},
      {4, {1500, 3000}, 1500, "rows past a batch, then a point"},
  };
  auto residual = [](long long line, std::size_t e) {
    // Many digits, of several sizes, so that the roundings of the sum show.
    return std::sin(static_cast<double>(line) * 0.7 + static_cast<double>(e)) *
           std::pow(10.0, static_cast<double>(line % 7) - 3);
  };
  auto offered = [](long long line, std::size_t e) { return e != 2 || line % 5 != 0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PlotSample merged;
    merged.limit = 50;
    std::vector<long double> expected(c.equations, 0);
    std::vector<long long> expected_count(c.equations, 0);
    long long first = 1;
    for (const long long last : c.part_ends) {
      PlotSample part;
      part.limit = 50;
      prepare_plot_equations(part, c.equations);
      std::vector<long double> sums(c.equations, 0);
      for (long long line = first; line <= last; ++line) {
        const std::uint64_t key = plot_key(line);
        for (std::size_t e = 0; e < c.equations; ++e)
          if (offered(line, e))
            sums[e] += static_cast<long double>(residual(line, e)) * residual(line, e);
        if (c.by_row != 0 && (c.by_row == 1 || line % c.by_row != 0)) {
          unsigned expected_kept = 0;
          for (std::size_t e = 0; e < c.equations; ++e)
            expected_kept |= unsigned{offered(line, e) && key <= part.series[e].cut} << e;
          const unsigned kept = count_plot_row(part, key, [&](unsigned e, double& r) {
            // A value where there is none must not be summed.
            r = offered(line, e) ? residual(line, e) : 1e300;
            return offered(line, e);
          });
          ASSERT_EQ(kept, expected_kept) << "line " << line;
          for (std::size_t e = 0; e < c.equations; ++e)
            if (kept >> e & 1u) keep_plot_point(part, e, key, {1e5, residual(line, e)});
        } else {
          for (std::size_t e = 0; e < c.equations; ++e) {
            if (!offered(line, e)) continue;
            const double r = residual(line, e);
            if (count_plot_residual(part, e, key, r)) keep_plot_point(part, e, key, {1e5, r});
          }
          end_plot_row(part);
        }
        ASSERT_LT(part.residual_rows, detail::kUnsummedBatch) << "rows held unbounded";
        for (std::size_t e = 0; e < c.equations; ++e)
          ASSERT_LT(part.series[e].unsummed.size(), detail::kUnsummedBatch) << "held unbounded";
      }
      for (std::size_t e = 0; e < c.equations; ++e) {
        EXPECT_EQ(plot_totals(part, e).sum_squares, sums[e]) << "a part read unsettled";
        long long count = 0;
        for (long long line = first; line <= last; ++line) count += offered(line, e);
        EXPECT_EQ(plot_totals(part, e).count, count);
        expected[e] += sums[e];
        expected_count[e] += count;
      }
      merge_plot_sample(merged, part);
      first = last + 1;
    }
    for (std::size_t e = 0; e < c.equations; ++e) {
      SCOPED_TRACE(e);
      EXPECT_EQ(plot_totals(merged, e).sum_squares, expected[e]);
      EXPECT_EQ(plot_totals(merged, e).count, expected_count[e]);
    }
    long long all = 0;
    for (long long n : expected_count) all += n;
    EXPECT_EQ(plot_point_total(merged), all);
    settle_plot_sample(merged);
    for (std::size_t e = 0; e < c.equations; ++e)
      EXPECT_EQ(plot_totals(merged, e).sum_squares, expected[e]) << "settled";
  }
}

// The same points cut into parts at any places and merged in order give the
// same sample, totals and named groups as one pass: the plot does not depend
// on the blocks or jobs.
TEST(PlotSample, PartsMergedGiveTheSampleOfOnePass) {
  constexpr std::size_t kLimit = 40;
  struct Case {
    std::string (*group_of)(long long);
    const char* why;
  };
  const Case cases[] = {
      {[](long long) { return std::string("only"); }, "one group"},
      {[](long long line) { return "m" + std::to_string(line % 7); }, "fewer groups than colours"},
      {[](long long line) { return "m" + std::to_string(line % 37); }, "more groups than colours"},
      // New names keep coming while old ones recur, in every part.
      {[](long long line) { return "m" + std::to_string(line % 5 == 0 ? line : line % 3); },
       "a new name every fifth line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const PlotSample whole = sample_of(1, 5000, kLimit, c.group_of);
    ASSERT_EQ(plot_values(whole, 0).size(), kLimit);
    for (const long long cut : {1LL, 17LL, 2500LL, 4996LL}) {
      SCOPED_TRACE(cut);
      PlotSample merged;
      merged.limit = kLimit;
      merge_plot_sample(merged, sample_of(1, cut, kLimit, c.group_of));
      merge_plot_sample(merged, sample_of(cut + 1, cut + 3, kLimit, c.group_of));
      merge_plot_sample(merged, sample_of(cut + 4, 5000, kLimit, c.group_of));
      EXPECT_EQ(plot_group_names(merged), plot_group_names(whole));
      EXPECT_EQ(plot_values(merged, 0), plot_values(whole, 0));
      EXPECT_EQ(plot_values(merged, 1), plot_values(whole, 1));
      EXPECT_EQ(plot_point_total(merged), plot_point_total(whole));
      EXPECT_EQ(plot_totals(merged, 1).count, plot_totals(whole, 1).count);
    }
  }
}

// Blocks that refuse the keys above the cuts of the sample merged before them
// gather fewer candidates, and still give the sample of one pass.
TEST(PlotSample, BlocksTakingTheSharedCutsGiveTheSampleOfOnePass) {
  constexpr std::size_t kLimit = 40;
  auto group_of = [](long long line) { return "m" + std::to_string(line % 17); };
  const PlotSample whole = sample_of(1, 5000, kLimit, group_of);
  PlotSample merged;
  merged.limit = kLimit;
  SharedPlotCuts cuts;
  std::size_t last_candidates = 0;
  for (long long from = 1; from <= 5000; from += 250) {
    PlotSample block;
    block.limit = kLimit;
    take_plot_cuts(block, cuts);
    for (long long line = from; line < from + 250; ++line) {
      const std::uint32_t group = plot_group(block, group_of(line));
      add_plot_point(block, 0, line, {1000.0 * static_cast<double>(line), 0.5, 0, true, group});
      if (line % 3 == 0)
        add_plot_point(block, 1, line,
                       {static_cast<double>(line), -0.25, 0.6, line % 2 == 0, group});
    }
    last_candidates = block.series[0].points.size();
    merge_plot_sample(merged, block);
    share_plot_cuts(merged, cuts);
  }
  EXPECT_LT(last_candidates, 20u) << "the last block refused most of its points";
  EXPECT_EQ(plot_values(merged, 0), plot_values(whole, 0));
  EXPECT_EQ(plot_values(merged, 1), plot_values(whole, 1));
  EXPECT_EQ(plot_group_names(merged), plot_group_names(whole));
  EXPECT_EQ(plot_totals(merged, 0).count, 5000);
  EXPECT_EQ(plot_point_total(merged), plot_point_total(whole));
}

// The cut a merged sample shares follows its limit-th smallest key: never
// below it (the blocks would refuse points of the sample), and close above
// it, so that blocks refuse nearly every point the sample will not keep.
TEST(PlotSample, TheMergedCutFollowsTheLimitThKey) {
  struct Case {
    std::size_t limit;
    long long part_lines;
    const char* why;
  };
  const Case cases[] = {
      {40, 250, "parts larger than the limit"},
      {400, 50, "parts far smaller than the limit"},
      {1, 100, "a limit of one point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PlotSample merged;
    merged.limit = c.limit;
    std::vector<std::uint64_t> seen;
    for (long long from = 1; from <= 20000; from += c.part_lines) {
      PlotSample part;
      part.limit = c.limit;
      for (long long line = from; line < from + c.part_lines; ++line) {
        add_plot_point(part, 0, line, {static_cast<double>(line), 0.5});
        seen.push_back(plot_key(line));
      }
      merge_plot_sample(merged, part);
      if (seen.size() < 2 * c.limit) continue;
      std::vector<std::uint64_t> sorted = seen;
      std::sort(sorted.begin(), sorted.end());
      const std::uint64_t cut = merged.series[0].cut;
      ASSERT_GE(cut, sorted[c.limit - 1]) << "after line " << from + c.part_lines - 1;
      const auto at_or_below = std::upper_bound(sorted.begin(), sorted.end(), cut) - sorted.begin();
      EXPECT_LE(static_cast<std::size_t>(at_or_below), c.limit + c.limit / 8 + 2)
          << "after line " << from + c.part_lines - 1;
    }
    PlotSample whole;
    whole.limit = c.limit;
    for (long long line = 1; line < static_cast<long long>(seen.size()) + 1; ++line)
      add_plot_point(whole, 0, line, {static_cast<double>(line), 0.5});
    EXPECT_EQ(plot_values(merged, 0), plot_values(whole, 0));
  }
}

// The picture names the ten groups with the most kept points, in the order
// of their names; the rest are "other".
TEST(PlotSample, TheTenLargestGroupsAreNamed) {
  PlotSample s;
  long long line = 0;
  // g00 has 13 points in the first equation, g01 12, ... g11 2.
  for (int g = 11; g >= 0; --g)
    for (int k = 0; k < 13 - g; ++k) {
      char name[8];
      std::snprintf(name, sizeof name, "g%02d", g);
      add_plot_point(s, 0, ++line, {1e5, 0.1, 0, true, plot_group(s, name)});
    }
  add_plot_point(s, 1, ++line, {1e5, 0.1, 0, true, plot_group(s, "g11")});
  add_plot_point(s, 1, ++line, {1e5, 0.1, 0, true, plot_group(s, "g11")});
  // g11 has 4 points in all now, as many as g09: of the two the name first in
  // order is named. g10, with 3, is not.
  const std::vector<std::string> names = plot_group_names(s);
  EXPECT_EQ(names, (std::vector<std::string>{"g00", "g01", "g02", "g03", "g04", "g05", "g06", "g07",
                                             "g08", "g09"}));
  for (const PlotValue& v : plot_values(s, 1)) EXPECT_EQ(v.group, kOtherGroup) << "g11 is other";
  std::size_t other = 0;
  for (const PlotValue& v : plot_values(s, 0)) {
    if (v.group == kOtherGroup) {
      ++other;
    } else {
      ASSERT_LT(v.group, names.size());
    }
  }
  EXPECT_EQ(other, 2u + 3u) << "the points of g11 and g10 in the first equation";
}

TEST(PlotSample, WithoutGroupsNoneAreNamed) {
  PlotSample s;
  add_plot_point(s, 0, 1, {1e5, 0.1});
  EXPECT_TRUE(plot_group_names(s).empty());
  EXPECT_EQ(plot_values(s, 0).front().group, 0u);
}

// A block's sample is cleared and refilled: nothing of the block before
// (points, cut, totals, names) is left in it.
TEST(PlotSample, AClearedSampleIsAsNew) {
  auto group_of = [](long long line) { return "m" + std::to_string(line % 13); };
  PlotSample reused = sample_of(1, 5000, 40, group_of);
  clear_plot_sample(reused);
  EXPECT_EQ(reused.limit, 40u);
  for (long long line = 9001; line <= 9100; ++line) {
    const std::uint32_t group = plot_group(reused, "n" + std::to_string(line % 3));
    add_plot_point(reused, 0, line, {1000.0 * static_cast<double>(line), 0.5, 0, true, group});
  }
  const PlotSample fresh =
      sample_of(9001, 9100, 40, [](long long line) { return "n" + std::to_string(line % 3); });
  EXPECT_EQ(plot_values(reused, 0), plot_values(fresh, 0));
  EXPECT_EQ(plot_values(reused, 1), Values{});
  EXPECT_EQ(plot_group_names(reused), plot_group_names(fresh));
  EXPECT_EQ(plot_point_total(reused), 100);
  EXPECT_EQ(plot_totals(reused, 0).count, 100);
  EXPECT_EQ(plot_totals(reused, 1).count, 0);
}

// A later part's ids are its own; merged, each point keeps its name.
TEST(PlotSample, MergedPointsKeepTheirGroupsName) {
  PlotSample first, later;
  add_plot_point(first, 0, 1, {1e5, 0.1, 0, true, plot_group(first, "B")});
  add_plot_point(later, 0, 2, {2e5, 0.2, 0, true, plot_group(later, "A")});
  add_plot_point(later, 0, 3, {3e5, 0.3, 0, true, plot_group(later, "B")});
  merge_plot_sample(first, later);
  EXPECT_EQ(plot_group_names(first), (std::vector<std::string>{"A", "B"}));
  const Values v = plot_values(first, 0);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].group, 1u);
  EXPECT_EQ(v[1].group, 0u);
  EXPECT_EQ(v[2].group, 1u);
}

// A name on every line (a time stamp, say) must not make the sample's names
// grow with the input.
TEST(PlotSample, NamesOfPointsLetGoAreLetGo) {
  auto unique = [](long long line) { return "t" + std::to_string(line); };
  PlotSample merged;
  merged.limit = 100;
  for (long long from = 1; from <= 200000; from += 1000)
    merge_plot_sample(merged, sample_of(from, from + 999, 100, unique));
  EXPECT_LE(merged.groups.size(), 2 * 200 + 1024 + 1000u);
  EXPECT_EQ(plot_group_names(merged), plot_group_names(sample_of(1, 200000, 100, unique)));
}

// A sample keeps keys, not lines: each key gives its line back, the order of
// the picture.
TEST(PlotSample, AKeyGivesItsLineBack) {
  const long long lines[] = {0, 1, 2, 3, 17, 65537, 2000000, 1LL << 40, -1, LLONG_MAX, LLONG_MIN};
  for (const long long line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(plot_key_line(plot_key(line)), line);
  }
  for (long long line = 1; line <= 100000; ++line) ASSERT_EQ(plot_key_line(plot_key(line)), line);
  EXPECT_NE(plot_key(1), 1u) << "a hash, not the line";
}

// The cut is found from a count of the keys' leading bits and an order of
// one bucket only; it must be the k-th smallest for keys spread as
// candidates are, and for keys bunched into one bucket, which fall back to
// ordering them all.
TEST(PlotSample, TheKthSmallestKeyOfAnySpread) {
  struct Case {
    std::vector<std::uint64_t> keys;
    const char* why;
  };
  std::vector<std::uint64_t> spread, below_cut, bunched, small, with_top_bit;
  for (long long line = 1; line <= 20000; ++line) {
    spread.push_back(plot_key(line));
    if (plot_key(line) <= UINT64_MAX / 7) below_cut.push_back(plot_key(line));
    bunched.push_back((std::uint64_t{1} << 62) + plot_key(line) % 1000);
    small.push_back(plot_key(line) % 3000);
  }
  with_top_bit = {UINT64_MAX, 0, UINT64_MAX - 1, 1, std::uint64_t{1} << 63};
  const Case cases[] = {
      {spread, "hashes of lines over all of the range"},
      {below_cut, "candidates below a cut taken before"},
      {bunched, "every key in one bucket, with repeats"},
      {small, "keys of fewer bits than there are buckets"},
      {with_top_bit, "the extremes of the range"},
      {{42}, "one key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::uint64_t> sorted = c.keys;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t k :
         {std::size_t{1}, sorted.size() / 3 + 1, sorted.size() - 1, sorted.size()}) {
      if (k == 0) continue;
      SCOPED_TRACE(k);
      EXPECT_EQ(detail::kth_smallest_key(c.keys, k), sorted[k - 1]);
    }
  }
}

// Over the limit the sample spreads over the whole input rather than keeping
// its start or its end.
TEST(PlotSample, TheSampleSpreadsOverTheInput) {
  const Values kept = plot_values(sample_of(1, 100000, 1000), 0);
  ASSERT_EQ(kept.size(), 1000u);
  int first_half = 0;
  for (const PlotValue& v : kept) first_half += v.x <= 1000.0 * 50000;
  EXPECT_GT(first_half, 400);
  EXPECT_LT(first_half, 600);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(), [](const PlotValue& a, const PlotValue& b) {
    return a.x < b.x;
  })) << "in input order";
}

}  // namespace
}  // namespace korvin
