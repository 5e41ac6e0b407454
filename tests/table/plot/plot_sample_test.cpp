#include "table/plot/plot_sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<double, double>>;

// A point per line of `lines`, two equations, the second with every third
// line only (as when an equation refuses some rows).
PlotSample sample_of(long long first, long long last, std::size_t limit) {
  PlotSample s;
  s.limit = limit;
  for (long long line = first; line <= last; ++line) {
    add_plot_point(s, 0, line, 1000.0 * static_cast<double>(line), 0.5);
    if (line % 3 == 0) add_plot_point(s, 1, line, static_cast<double>(line), -0.25);
  }
  return s;
}

TEST(PlotSample, BelowTheLimitEveryPointIsKeptInInputOrder) {
  PlotSample s;
  add_plot_point(s, 0, 9, 3e5, 0.1);
  add_plot_point(s, 0, 2, 1e5, -0.2);
  add_plot_point(s, 2, 5, 2e5, 0.3);
  EXPECT_EQ(plot_points(s, 0), (Points{{1e5, -0.2}, {3e5, 0.1}}));
  EXPECT_EQ(plot_points(s, 1), Points{}) << "an equation with no point";
  EXPECT_EQ(plot_points(s, 2), (Points{{2e5, 0.3}}));
  EXPECT_EQ(plot_points(s, 7), Points{}) << "beyond the equations seen";
  EXPECT_EQ(s.total, 3);
}

// The same points cut into parts at any places and merged in order give the
// same sample as one pass: the plot does not depend on the blocks or jobs.
TEST(PlotSample, PartsMergedGiveTheSampleOfOnePass) {
  constexpr std::size_t kLimit = 40;
  const PlotSample whole = sample_of(1, 5000, kLimit);
  ASSERT_EQ(plot_points(whole, 0).size(), kLimit);
  ASSERT_EQ(plot_points(whole, 1).size(), kLimit);
  for (const long long cut : {1LL, 17LL, 2500LL, 4999LL}) {
    SCOPED_TRACE(cut);
    PlotSample merged;
    merged.limit = kLimit;
    merge_plot_sample(merged, sample_of(1, cut, kLimit));
    merge_plot_sample(merged, sample_of(cut + 1, 5000, kLimit));
    EXPECT_EQ(plot_points(merged, 0), plot_points(whole, 0));
    EXPECT_EQ(plot_points(merged, 1), plot_points(whole, 1));
    EXPECT_EQ(merged.total, whole.total);
  }
}

// Over the limit the sample spreads over the whole input rather than keeping
// its start or its end.
TEST(PlotSample, TheSampleSpreadsOverTheInput) {
  const Points kept = plot_points(sample_of(1, 100000, 1000), 0);
  ASSERT_EQ(kept.size(), 1000u);
  int first_half = 0;
  for (const auto& [reynolds, residual] : kept) first_half += reynolds <= 1000.0 * 50000;
  EXPECT_GT(first_half, 400);
  EXPECT_LT(first_half, 600);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end())) << "in input order";
}

}  // namespace
