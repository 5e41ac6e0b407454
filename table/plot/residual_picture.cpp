/*
 * Copies the request's texts into a picture and adds one panel per label, whose index picks its
 * points and totals from the sample.
 */
#include "table/plot/residual_picture.h"

#include <cmath>

namespace korvin {

PlotPicture residual_picture(const PlotSample& sample, const ResidualPictureRequest& request) {
  PlotPicture picture;
  picture.title = request.title;
  picture.x_axis = request.x_axis;
  picture.x_title = request.x_title;
  picture.y_title = request.y_title;
  picture.band_label = request.band_label;
  picture.groups = plot_group_names(sample);
  if (!picture.groups.empty()) picture.group_title = request.group_title;
  for (std::size_t e = 0; e < request.labels.size(); ++e) {
    PlotPanel panel;
    panel.label = request.labels[e];
    panel.points = plot_values(sample, e);
    const PlotTotals totals = plot_totals(sample, e);
    panel.count = totals.count;
    // Without residuals the rms is 0, which avoids dividing by zero; residuals 1 and 7 give
    // sqrt(50 / 2) = 5.
    panel.rms =
        totals.count > 0 ? static_cast<double>(std::sqrt(totals.sum_squares / totals.count)) : 0.0;
    // A band_panel past the last label matches no panel, so no band is drawn.
    panel.uncertainty_band = e == request.band_panel;
    picture.panels.push_back(std::move(panel));
  }
  return picture;
}

bool any_plot_point(const PlotSample& sample) {
  for (const PlotSeries& s : sample.series)
    if (!s.points.empty()) return true;
  return false;
}

}  // namespace korvin
