/*
 * Tests how a sample of residuals becomes a picture with one panel for each label. Points enter
 * through add_plot_point with the index of their panel, and residual_picture then joins the sample
 * with titles and labels. Totals and kept points are checked apart, as the sample may hold fewer
 * points than were offered.
 */
#include "table/plot/residual_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace korvin {
namespace {

const std::vector<std::string> kLabels = {"API 1990", "API 1985", "ASME 1984", "ISO 5167-2:2003"};

// n and rms are of every residual offered; the panels show the sample.
TEST(ResidualPicture, PanelsCarryTheTotalsOfEveryResidual) {
  PlotSample sample;
  sample.limit = 3;
  for (long long line = 1; line <= 10; ++line) {
    add_plot_point(sample, 0, line, {1e5, line % 2 ? 3.0 : -4.0});
    add_plot_point(sample, 3, line, {1e5, 0.5, 0.6});
  }
  // The last option, 3, is the index of the only panel with an uncertainty band; the test below
  // leaves it out and expects none.
  const PlotPicture p =
      residual_picture(sample, {"Residuals of x.csv", PlotAxis::kBeta, "", "", kLabels, 3});
  EXPECT_EQ(p.title, "Residuals of x.csv");
  EXPECT_EQ(p.x_axis, PlotAxis::kBeta);
  EXPECT_EQ(p.y_title, "Residual (%)");
  ASSERT_EQ(p.panels.size(), 4u);
  for (std::size_t e = 0; e < 4; ++e) {
    SCOPED_TRACE(kLabels[e]);
    EXPECT_EQ(p.panels[e].label, kLabels[e]);
    EXPECT_EQ(p.panels[e].uncertainty_band, e == 3);
  }
  EXPECT_EQ(p.panels[0].count, 10);
  EXPECT_EQ(p.panels[0].points.size(), 3u) << "the sample";
  // Five odd lines give 3 and five even ones -4: sqrt((45 + 80) / 10), about 3.54, over all ten
  // and not the three kept.
  EXPECT_DOUBLE_EQ(p.panels[0].rms, std::sqrt((5 * 9.0 + 5 * 16.0) / 10));
  EXPECT_EQ(p.panels[1].count, 0);
  EXPECT_EQ(p.panels[1].rms, 0) << "no residuals: no rms, and no NaN";
  EXPECT_DOUBLE_EQ(p.panels[3].rms, 0.5);
  EXPECT_TRUE(p.groups.empty());
  EXPECT_TRUE(any_plot_point(sample));
  EXPECT_FALSE(any_plot_point(PlotSample{}));
}

TEST(ResidualPicture, GroupsAreNamedOnlyWhenPointsHaveThem) {
  PlotSample sample;
  // FT-102 is added first but sorts second, so its point must end with group 1, whatever number it
  // was given on arrival.
  add_plot_point(sample, 1, 1, {1e5, 0.1, 0, true, plot_group(sample, "FT-102")});
  add_plot_point(sample, 1, 2, {1e5, 0.1, 0, true, plot_group(sample, "FT-101")});
  const PlotPicture p = residual_picture(sample, {"t", PlotAxis::kReynolds, "", "meter", kLabels});
  EXPECT_EQ(p.groups, (std::vector<std::string>{"FT-101", "FT-102"}));
  EXPECT_EQ(p.group_title, "meter");
  EXPECT_EQ(p.panels[1].points[0].group, 1u) << "FT-102, second in the legend";
  for (const PlotPanel& panel : p.panels) EXPECT_FALSE(panel.uncertainty_band);
}

}  // namespace
}  // namespace korvin
