#pragma once
// The plot's layout as data, and the ranges of its shared axes, apart from
// the drawing so that both the picture and its tests can place things.

#include <vector>

#include "table/plot/plot.h"
#include "table/plot/plot_ticks.h"

namespace korvin::detail {

struct PlotLayout {
  double width, height;
  double title_baseline;
  double legend_baseline, legend_row;  // the first legend row, the step to the next
  double legend_to_panels;             // from the last legend row to the first panel's frame
  double left, right, bottom;          // margins around the panels
  double column_gap, row_gap;          // between panels; the row gap holds the lower titles
  double panel_title_rise;             // a panel's title baseline above its frame
  double text_size, title_size, panel_title_size;
};
inline constexpr PlotLayout kPlotLayout = {
    1000, 780, 30, 58, 22, 40, 80, 18, 62, 22, 44, 8, 13, 18, 14,
};

// The cell of each panel in the two-by-two grid, in the order of the panels.
struct PanelSlot {
  int column, row;
};
inline constexpr PanelSlot kPanelSlots[kPlotPanels] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

// Whether a point can be placed on the x axis at all.
bool plottable_x(PlotAxis axis, double x);
// x in plotted units: log10 for the Reynolds number.
double axis_value(PlotAxis axis, double x);

int legend_rows(const PlotPicture& picture);

}  // namespace korvin::detail
