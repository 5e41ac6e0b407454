#include "table/plot/residual_picture.h"

#include <cmath>

namespace korvin {

PlotPicture residual_picture(const PlotSample& sample, const ResidualPictureSpec& spec) {
  PlotPicture picture;
  picture.title = spec.title;
  picture.x_axis = spec.x_axis;
  picture.x_title = spec.x_title;
  picture.y_title = spec.y_title;
  picture.band_label = spec.band_label;
  picture.groups = plot_group_names(sample);
  if (!picture.groups.empty()) picture.group_title = spec.group_title;
  for (std::size_t e = 0; e < spec.labels.size(); ++e) {
    PlotPanel panel;
    panel.label = spec.labels[e];
    panel.points = plot_values(sample, e);
    const PlotTotals totals = plot_totals(sample, e);
    panel.count = totals.count;
    panel.rms =
        totals.count > 0 ? static_cast<double>(std::sqrt(totals.sum_squares / totals.count)) : 0.0;
    panel.uncertainty_band = e == spec.band_panel;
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
