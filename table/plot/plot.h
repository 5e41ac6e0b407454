#pragma once
// The residual plot of korvin-table: an SVG picture of each equation's
// residuals (percent) against the pipe Reynolds number on a logarithmic axis,
// drawn with cairo. Each series gets its own colour (of its own lightness, for
// grey print) and marker shape, in the legend order given; the text is drawn as
// glyph outlines, so the picture looks the same in every viewer, and the title,
// legend and axis titles are also kept as the SVG's <title> and <desc>.
// Points whose Reynolds number is not positive and finite, or whose residual
// is not finite, are not drawn. Markers that would land within a pixel of one
// already drawn for the same series are left out, so that large sets stay a
// usable size. Any number of series and points, none included, gives a picture.
//   write_residual_plot("out/plot.svg", "Residuals of calibration.csv",
//                       {{"API 1990", {{2.5e5, 0.31}, {1e6, -0.12}}}}, error)
//     -> true; out/plot.svg replaced as a whole (never left half written)
//   write_residual_plot("/no/such/dir/plot.svg", ...)
//     -> false, error "cannot write /no/such/dir/plot.svg: No such file or directory"

#include <cstddef>
#include <string>
#include <vector>

struct PlotPoint {
  double reynolds;
  double residual_percent;
};

struct PlotSeries {
  std::string label;
  std::vector<PlotPoint> points;
};

struct PlotColour {
  unsigned char r, g, b;
};

// The colour of the series at index in legend order; the four colours and
// shapes repeat for further series.
PlotColour plot_series_colour(std::size_t index);

// Writes the picture to a temporary file beside path and renames it into
// place. Returns false and sets error on failure, leaving path as it was.
bool write_residual_plot(const std::string& path, const std::string& title,
                         const std::vector<PlotSeries>& series, std::string& error);

// Frees the font caches that cairo and fontconfig keep for the life of the
// process. Call it once before exit, after the last plot and with no other
// cairo object alive, so that a leak checker sees a clean exit.
void release_plot_fonts();

// The SVG text that write_residual_plot writes; false and error set if cairo
// fails.
bool render_residual_plot(const std::string& title, const std::vector<PlotSeries>& series,
                          std::string& svg, std::string& error);
