#pragma once
// The pens of the residual plot, shared by the files that draw its parts:
// its colours and marker shapes, text and marks, and one panel's view of the
// picture. Drawing only; where things go is plot_geometry.h.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "table/plot/plot.h"
#include "table/plot/plot_geometry.h"
#include "table/plot/plot_ticks.h"

namespace korvin::detail {

// The equations' colours rise in lightness from the first to the fourth, so
// that they stay apart in grey print; their shapes tell them apart too.
enum class Shape { kCircle, kSquare, kTriangle, kDiamond };
inline constexpr PlotColour kPanelColours[kPlotPanels] = {
    {27, 42, 128}, {192, 57, 43}, {80, 175, 60}, {235, 175, 25}};
inline constexpr Shape kPanelShapes[kPlotPanels] = {Shape::kCircle, Shape::kSquare,
                                                    Shape::kTriangle, Shape::kDiamond};
// Ten colours that stay apart on white, and grey for the groups beyond them.
inline constexpr PlotColour kGroupColours[kPlotGroups + 1] = {
    {31, 100, 180},  {235, 120, 20}, {40, 150, 60},  {205, 40, 45}, {130, 90, 185}, {140, 85, 60},
    {220, 100, 180}, {160, 160, 30}, {20, 170, 190}, {20, 30, 90},  {150, 150, 150}};
inline constexpr PlotColour kInk = {64, 64, 64};
inline constexpr PlotColour kBandColour = {196, 214, 236};

void set_colour(cairo_t* cr, PlotColour c, double alpha = 1);
void set_font(cairo_t* cr, double size, bool bold = false);
double text_width(cairo_t* cr, const std::string& text);
void show_text(cairo_t* cr, const std::string& text, double x, double baseline);
void show_centred(cairo_t* cr, const std::string& text, double cx, double baseline);
double label_width(cairo_t* cr, const TickLabel& label);
// Draws label with its left end at x and its baseline at y; an exponent raised.
void show_label(cairo_t* cr, const TickLabel& label, double x, double y);
// A marker's outline added to the path, its corners on a grid of quarter
// pixels, as the centres are.
void marker_path(cairo_t* cr, Shape shape, double cx, double cy, double r);
// A small triangle at x pointing beyond the edge, outwards (direction -1 up).
void edge_mark_path(cairo_t* cr, double x, double edge, double direction);
// The current path filled, or drawn as rings of line_width: a mark inside
// the limits or outside them.
void paint_marks(cairo_t* cr, bool filled, PlotColour colour, double alpha, double line_width);

// One panel's drawing state.
struct Panel {
  const PlotPicture& picture;
  const PlotGeometry& g;
  std::size_t index;
  const PlotPanel& data;
  const PlotFrame& f;
  double px(double x) const { return g.px(index, detail::axis_value(picture.x_axis, x)); }
  double py(double r) const { return g.py(index, r); }
  bool grouped() const { return !picture.groups.empty(); }
  // Index of the point's colour: its group's, or 0 for the equation's.
  std::size_t colour_index(const PlotValue& p) const {
    return grouped() ? std::min<std::size_t>(p.group, kPlotGroups) : 0;
  }
  PlotColour colour(std::size_t colour_index) const {
    return grouped() ? kGroupColours[colour_index] : kPanelColours[index];
  }
  bool drawable(const PlotValue& p) const {
    return detail::plottable_x(picture.x_axis, p.x) && std::isfinite(p.residual);
  }
  bool in_range(const PlotValue& p) const { return p.residual >= g.y_lo && p.residual <= g.y_hi; }
};

// The points of a panel (plot_marks.cpp): markers, or their density past
// kDensePoints; the uncertainty band; the marks of points beyond the axis.
void draw_markers(cairo_t* cr, const Panel& p);
void draw_density(cairo_t* cr, const Panel& p);
void draw_band(cairo_t* cr, const Panel& p);
void draw_edge_marks(cairo_t* cr, const Panel& p);

// The axes of a panel (plot_axes.cpp): the ticks of the x axis whose labels
// fit, the grid, the zero line, the frame with its ticks and labels.
std::vector<Tick> choose_x_ticks(cairo_t* cr, PlotAxis axis, const PlotFrame& f, double lo,
                                 double hi);
void draw_grid(cairo_t* cr, const Panel& p, const std::vector<Tick>& x_ticks,
               const std::vector<Tick>& y_ticks);
void draw_zero_line(cairo_t* cr, const Panel& p);
void draw_frame(cairo_t* cr, const Panel& p, const std::vector<Tick>& x_ticks,
                const std::vector<Tick>& y_ticks);

// The shared legend above the panels (plot_legend.cpp).
void draw_legend(cairo_t* cr, const PlotPicture& picture, const PlotGeometry& g);

}  // namespace korvin::detail
