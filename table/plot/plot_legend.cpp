/*
 * Draws the legend above the panels as one or two centred rows. The picture's points and the axis
 * ranges in the geometry decide which marks need explaining, so the geometry must be worked out
 * first. Each row is measured, scaled if too wide, and then drawn entry by entry from the left.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "table/plot/plot_draw.h"
#include "table/plot/plot_text.h"

namespace korvin::detail {
namespace {

// A legend entry: a mark drawn in a small box, then its text.
enum class Mark { kFilled, kHollow, kBand, kEdge, kDensity, kGroup, kNone };
struct LegendEntry {
  Mark mark;
  PlotColour colour;
  std::string text;
};

// x is the left edge of the mark's box and cy its vertical centre. The band swatch takes
// kBandColour and ignores the entry's own colour.
void draw_mark(cairo_t* cr, const LegendEntry& e, double x, double cy) {
  cairo_new_path(cr);
  switch (e.mark) {
    case Mark::kFilled:
    case Mark::kGroup:
      marker_path(cr, Shape::kCircle, x + 5, cy, 5);
      set_colour(cr, e.colour);
      cairo_fill(cr);
      break;
    case Mark::kHollow:
      marker_path(cr, Shape::kCircle, x + 5, cy, 4.5);
      set_colour(cr, e.colour);
      cairo_set_line_width(cr, 1.3);
      cairo_stroke(cr);
      break;
    case Mark::kBand:
      cairo_rectangle(cr, x, cy - 6, 10, 12);
      set_colour(cr, kBandColour);
      cairo_fill(cr);
      break;
    case Mark::kEdge:
      edge_mark_path(cr, x + 5, cy - 3, -1);
      set_colour(cr, e.colour);
      cairo_fill(cr);
      break;
    case Mark::kDensity:
      // Three touching squares with opacities 0.3, 0.65 and 1 fill the 12 units of kMarkWidth.
      for (int k = 0; k < 3; ++k) {
        cairo_rectangle(cr, x + 4 * k, cy - 2, 4, 4);
        set_colour(cr, e.colour, 0.3 + 0.35 * k);
        cairo_fill(cr);
      }
      break;
    case Mark::kNone:
      break;
  }
}

constexpr double kMarkWidth = 12, kMarkGap = 6, kEntryGap = 22;

// One centred row of entries, shrunk to fit the width rather than run off.
void draw_legend_row(cairo_t* cr, const std::vector<LegendEntry>& entries, double baseline) {
  // The font has to be set before text_width is called, as the widths depend on it.
  set_font(cr, kPlotLayout.text_size);
  double total = 0;
  for (const auto& e : entries)
    total +=
        (e.mark == Mark::kNone ? 0 : kMarkWidth + kMarkGap) + text_width(cr, e.text) + kEntryGap;
  // No gap follows the last entry; left in, it would push the row off centre.
  total -= kEntryGap;
  double room = kPlotLayout.width - 20;
  // A total of 1225 against a room of 980 gives 0.8, and the row starts at 10; a row that fits is
  // never enlarged.
  double scale = total > room ? room / total : 1;
  cairo_save(cr);
  cairo_translate(cr, kPlotLayout.width / 2 - total * scale / 2, baseline);
  cairo_scale(cr, scale, scale);
  double x = 0;
  // These steps must match the widths summed above, or the row is no longer centred.
  for (const auto& e : entries) {
    if (e.mark != Mark::kNone) {
      draw_mark(cr, e, x, -kPlotLayout.text_size * 0.36);
      x += kMarkWidth + kMarkGap;
    }
    set_colour(cr, {0, 0, 0});
    show_text(cr, e.text, x, 0);
    x += text_width(cr, e.text) + kEntryGap;
  }
  cairo_restore(cr);
}

// Looks only at the panels that have a slot in the grid, and stops at the first point that passes.
bool any_point(const PlotPicture& picture, auto&& test) {
  for (std::size_t i = 0; i < std::min(kPlotPanels, picture.panels.size()); ++i)
    for (const PlotValue& v : picture.panels[i].points)
      if (test(picture.panels[i], v)) return true;
  return false;
}

}  // namespace

// The first row explains the marks the picture uses; the second, with
// groups, names their colours.
void draw_legend(cairo_t* cr, const PlotPicture& picture, const PlotGeometry& g) {
  std::vector<LegendEntry> marks = {{Mark::kFilled, kInk, "inside the equation's limits"},
                                    {Mark::kHollow, kInk, "outside them"}};
  if (any_point(picture, [](const PlotPanel& p, const PlotValue& v) {
        return p.uncertainty_band && v.uncertainty > 0;
      }))
    marks.push_back({Mark::kBand, kInk, picture.band_label});
  // Infinite and NaN residuals do not count as beyond the axis.
  if (any_point(picture, [&](const PlotPanel&, const PlotValue& v) {
        return std::isfinite(v.residual) && (v.residual > g.y_hi || v.residual < g.y_lo);
      }))
    marks.push_back({Mark::kEdge, kInk, "beyond the axis (counted)"});
  for (std::size_t i = 0; i < std::min(kPlotPanels, picture.panels.size()); ++i)
    if (picture.panels[i].points.size() > kDensePoints) {
      marks.push_back({Mark::kDensity, kInk, "shade: points per square"});
      // One dense panel is enough; the entry must not be repeated for the others.
      break;
    }
  const double first = kPlotLayout.legend_baseline;
  draw_legend_row(cr, marks, first);
  // The same condition as in legend_rows, which reserves the height of the second row.
  if (picture.groups.empty()) return;
  std::vector<LegendEntry> groups;
  if (!picture.group_title.empty())
    groups.push_back({Mark::kNone, kInk, clean_plot_text(picture.group_title) + ":"});
  // Names past kPlotGroups have no colour of their own; the colour at index kPlotGroups is kept
  // for "other".
  for (std::size_t i = 0; i < std::min(picture.groups.size(), kPlotGroups); ++i) {
    std::string name = clean_plot_text(picture.groups[i]);
    // A name with nothing left after cleaning still needs a visible label beside its colour.
    groups.push_back({Mark::kGroup, kGroupColours[i], name.empty() ? "(empty)" : name});
  }
  if (any_point(picture,
                [](const PlotPanel&, const PlotValue& v) { return v.group >= kPlotGroups; }))
    groups.push_back({Mark::kGroup, kGroupColours[kPlotGroups], "other"});
  draw_legend_row(cr, groups, first + kPlotLayout.legend_row);
}

}  // namespace korvin::detail
