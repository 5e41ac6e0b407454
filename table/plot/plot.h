#pragma once
// The residual plot of korvin-table, drawn with cairo as SVG, PNG or PDF: one
// panel per equation, two by two, on shared axes; each panel titled with its
// equation, its number of points n and their rms. A point inside the
// equation's limits is a filled marker, one outside them a hollow one; its
// colour is its group's (the --plot-by column) or else the equation's. A
// panel that carries uncertainties shows them as a light band around zero.
// The residual axis spans the central 99 % of the residuals (never less than
// +-1 %), so that a few wild points do not squeeze the band that matters;
// points beyond it are marks on the panel's edge, counted in the panel. Past
// kDensePoints points a panel shows their density in small square bins
// instead of markers, so that a large file still shows where its points lie.
// Text is real text in the PDF; the SVG's text is glyph outlines, its words
// also kept in <title> and <desc>.
//   PlotPicture p{"Residuals of calibration.csv", PlotAxis::kReynolds};
//   p.panels = {{"API 1990", {{2.5e5, 0.31}, {1e6, -0.12}}, 2, 0.24}, ...};
//   render_plot(p, PlotFormat::kPng, png, error) -> true, png holds the picture

#include <cstddef>
#include <string>
#include <vector>

#include "table/plot/plot_sample.h"
#include "table/plot/plot_target.h"

namespace korvin {

enum class PlotAxis { kReynolds, kBeta, kDiameter };

struct PlotPanel {
  std::string label;  // the equation, "API 1990"
  std::vector<PlotValue> points;
  long long count = 0;  // every residual of the equation, drawn or not (a sample may be drawn)
  double rms = 0;
  bool uncertainty_band = false;  // draw the points' uncertainties around zero
};

struct PlotPicture {
  std::string title;
  PlotAxis x_axis = PlotAxis::kReynolds;
  std::string x_title;  // empty: the axis' own ("Pipe Reynolds number", ...)
  std::string y_title = "Residual (%)";
  std::string band_label = "ISO uncertainty of C (\xC2\xB1U)";  // what the band in the legend is
  std::string group_title;                                      // what the groups are, "meter_id"
  std::vector<std::string> groups;  // names of the group ids; none: colours by equation
  std::vector<PlotPanel> panels;    // the first four are drawn, in reading order
};

inline constexpr std::size_t kPlotPanels = 4;
inline constexpr std::size_t kDensePoints = 3000;

struct PlotColour {
  unsigned char r, g, b;
};

// The colour of the equation's panel (when no groups are given), and of each
// group id, kOtherGroup grey.
PlotColour plot_panel_colour(std::size_t panel);
PlotColour plot_group_colour(std::size_t group);
PlotColour plot_band_colour();

// Where a picture puts things, in pixels (PDF points) from its top left.
struct PlotFrame {
  double left, top, right, bottom;
};
struct PlotGeometry {
  double width, height;
  PlotFrame panels[kPlotPanels];
  double x_lo, x_hi;  // the x axis' ends, in log10 for the Reynolds number
  double y_lo, y_hi;  // the residual axis' ends, percent
  double px(std::size_t panel, double x) const;  // x plotted: log10 of a Reynolds number
  double py(std::size_t panel, double residual) const;
};
PlotGeometry plot_geometry(const PlotPicture& picture);

// The picture as the format's bytes; false and error set if cairo fails.
bool render_plot(const PlotPicture& picture, PlotFormat format, std::string& bytes,
                 std::string& error);

// Renders the picture and replaces the target's file with it as a whole.
bool write_plot(const PlotTarget& target, const PlotPicture& picture, std::string& error);

// Frees the font caches that cairo and fontconfig keep for the life of the
// process. Call it once before exit, after the last plot and with no other
// cairo object alive, so that a leak checker sees a clean exit.
void release_plot_fonts();

}  // namespace korvin
