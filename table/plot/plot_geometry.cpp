/*
 * Turns a picture into fixed panel frames on whole pixels and into one x range and one residual
 * range that all the panels share. Both ranges are gathered from the points that can be placed,
 * padded, and kept finite, and px and py then map values linearly into a frame. The x range is
 * held in plotted units, so px expects an x that has already been through axis_value.
 */
#include "table/plot/plot_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvin {
namespace detail {

bool plottable_x(PlotAxis axis, double x) {
  // Zero and negative Reynolds numbers have no finite log10, so they are refused before axis_value
  // sees them.
  return std::isfinite(x) && (axis != PlotAxis::kReynolds || x > 0);
}

double axis_value(PlotAxis axis, double x) {
  return axis == PlotAxis::kReynolds ? std::log10(x) : x;
}

int legend_rows(const PlotPicture& picture) { return picture.groups.empty() ? 1 : 2; }

}  // namespace detail

namespace {

using detail::kPlotLayout;

void x_range(const PlotPicture& picture, double& lo, double& hi) {
  lo = INFINITY;
  hi = -INFINITY;
  for (const PlotPanel& panel : picture.panels)
    for (const PlotValue& p : panel.points)
      if (detail::plottable_x(picture.x_axis, p.x) && std::isfinite(p.residual)) {
        double v = detail::axis_value(picture.x_axis, p.x);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
  // With no usable point lo is still +infinity and hi -infinity, so the test fails.
  if (!(lo <= hi)) {
    // Nothing to place: the axis of a usual calibration.
    constexpr double kDefaults[][2] = {{4, 7}, {0.1, 0.75}, {2, 24}};
    // Rows are picked by the enumerator's value, so their order must follow PlotAxis; the Reynolds
    // range is in log10 units.
    const auto& d = kDefaults[static_cast<int>(picture.x_axis)];
    lo = d[0];
    hi = d[1];
    return;
  }
  // Half the span, since hi - lo could overflow. Values from 2 to 24 give 11 and a pad of 0.66,
  // hence 1.34 to 24.66.
  double span = hi / 2 - lo / 2;
  double pad;
  // Points at practically one x would leave px dividing by about zero; all at 10 on a linear axis
  // become 9.5 to 10.5.
  if (span < 1e-9 * std::max(1.0, std::fabs(hi)))
    pad = picture.x_axis == PlotAxis::kReynolds ? 0.5 : std::max(0.05 * std::fabs(hi), 0.01);
  else
    pad = std::max(0.06 * span, 0.005 * std::fabs(hi));
  constexpr double kLargest = std::numeric_limits<double>::max();
  lo = std::max(lo - pad, -kLargest);
  hi = std::min(hi + pad, kLargest);
}

// The central 99 % of the residuals of every panel, widened to +-1 % and to
// the uncertainty band; spans are taken in halves so that residuals near the
// largest double still give a finite one.
void y_range(const PlotPicture& picture, double& lo, double& hi) {
  std::vector<double> r;
  double band = 0;
  for (const PlotPanel& panel : picture.panels)
    for (const PlotValue& p : panel.points)
      if (detail::plottable_x(picture.x_axis, p.x) && std::isfinite(p.residual)) {
        r.push_back(p.residual);
        if (panel.uncertainty_band && std::isfinite(p.uncertainty) && p.uncertainty < 100)
          band = std::max(band, p.uncertainty);
      }
  lo = -std::max(1.0, band);
  hi = std::max(1.0, band);
  if (!r.empty()) {
    auto at = [&](double q) {
      // The nearest rank: 201 residuals give ranks 1 and 199, dropping one at each end, while up
      // to 100 keep their extremes.
      auto k = static_cast<std::size_t>(std::llround(q * static_cast<double>(r.size() - 1)));
      std::nth_element(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(k), r.end());
      return r[k];
    };
    lo = std::min(lo, at(0.005));
    hi = std::max(hi, at(0.995));
  }
  constexpr double kLargest = std::numeric_limits<double>::max();
  double pad = 0.12 * (hi / 2 - lo / 2);
  lo = std::max(lo - pad, -kLargest);
  hi = std::min(hi + pad, kLargest);
}

}  // namespace

PlotGeometry plot_geometry(const PlotPicture& picture) {
  const auto& L = kPlotLayout;
  PlotGeometry g{};
  g.width = L.width;
  g.height = L.height;
  // Without groups the panels start at 98 and are 288 high; the second legend row moves them to
  // 120 and leaves 277.
  double top =
      L.legend_baseline + (detail::legend_rows(picture) - 1) * L.legend_row + L.legend_to_panels;
  double panel_width = (L.width - L.left - L.right - L.column_gap) / 2;
  double panel_height = (L.height - top - L.bottom - L.row_gap) / 2;
  for (std::size_t i = 0; i < kPlotPanels; ++i) {
    const detail::PanelSlot& slot = detail::kPanelSlots[i];
    double left = std::round(L.left + slot.column * (panel_width + L.column_gap));
    double upper = std::round(top + slot.row * (panel_height + L.row_gap));
    g.panels[i] = {left, upper, std::round(left + panel_width), std::round(upper + panel_height)};
  }
  x_range(picture, g.x_lo, g.x_hi);
  y_range(picture, g.y_lo, g.y_hi);
  return g;
}

double PlotGeometry::px(std::size_t panel, double x) const {
  const PlotFrame& f = panels[panel];
  return f.left + (x / 2 - x_lo / 2) / (x_hi / 2 - x_lo / 2) * (f.right - f.left);
}

// Pixels grow downwards, so y_lo lands on the bottom edge. Nothing is clamped: a residual beyond
// the range falls outside the frame.
double PlotGeometry::py(std::size_t panel, double residual) const {
  const PlotFrame& f = panels[panel];
  return f.bottom - (residual / 2 - y_lo / 2) / (y_hi / 2 - y_lo / 2) * (f.bottom - f.top);
}

}  // namespace korvin
