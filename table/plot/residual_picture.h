#pragma once
// The picture of a run's sample: one panel per equation, titled with its
// label, n and the rms of every residual offered (not only of those drawn),
// the groups that the sample names, and the uncertainty band in the panel
// that carries one.
//   residual_picture(sample, {"Residuals of cal.csv", PlotAxis::kReynolds, ...,
//                             {"API 1990", ..., "ISO 5167-2:2003"}, 3})
//     -> four panels, the fourth with the band

#include <cstddef>
#include <string>
#include <vector>

#include "table/plot/plot.h"
#include "table/plot/plot_sample.h"

namespace korvin {

struct ResidualPictureRequest {
  std::string title;
  PlotAxis x_axis = PlotAxis::kReynolds;
  std::string x_title;                   // empty: the axis' own
  std::string group_title;               // the --plot-by column, when there is one
  std::vector<std::string> labels;       // one per equation, in the sample's order
  std::size_t band_panel = kPlotPanels;  // the equation whose uncertainties are drawn; none
  std::string y_title = "Residual (%)";
  std::string band_label = "ISO uncertainty of C (\xC2\xB1U)";
};

PlotPicture residual_picture(const PlotSample& sample, const ResidualPictureRequest& request);

// Whether any equation of the sample has a point to draw.
bool any_plot_point(const PlotSample& sample);

}  // namespace korvin
