/*
 * Turns a picture of residual panels into SVG, PDF or PNG bytes and can put them in a file.
 * render_plot finds the geometry once and hands it to draw, which paints the page, then the
 * panels, then the title, legend and axis titles they share. Drawing is the same for the three
 * formats; SVG and PDF output streams into the caller's string until the surface is finished,
 * while a PNG is encoded from the completed image. The picture's words are also gathered into a
 * description, kept as PDF metadata or inserted into the SVG text.
 */
#include "table/plot/plot.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "table/plot/plot_draw.h"
#include "table/plot/plot_geometry.h"
#include "table/plot/plot_text.h"
#include "table/plot/plot_ticks.h"
#include "table/plot/replace_file.h"

namespace korvin {
namespace {

using namespace detail;

// Takes the larger of count and the points held, so n is not below what is drawn: count 0 with 2
// points reads n = 2, while count 5000 with 2000 points adds that 2000 are drawn.
std::string panel_title_tail(const PlotPanel& data) {
  if (data.count == 0 && data.points.empty()) return "no residuals";
  long long n = std::max<long long>(data.count, static_cast<long long>(data.points.size()));
  std::string text = "n = " + grouped_count(n);
  if (static_cast<long long>(data.points.size()) < n)
    text += " (" + grouped_count(static_cast<long long>(data.points.size())) + " drawn)";
  return text + "   rms " + short_decimal(data.rms) + " %";
}

// With groups the marker colours stand for groups, so the label turns black instead of taking the
// equation's colour.
void draw_panel_title(cairo_t* cr, const Panel& p) {
  const double baseline = p.f.top - kPlotLayout.panel_title_rise;
  std::string label = clean_plot_text(p.data.label);
  set_font(cr, kPlotLayout.panel_title_size, true);
  // Measured while the bold font is still set; the tail starts 14 units after this width.
  double w = text_width(cr, label);
  set_colour(cr, p.grouped() ? PlotColour{0, 0, 0} : kPanelColours[p.index]);
  show_text(cr, label, p.f.left, baseline);
  set_font(cr, kPlotLayout.text_size);
  set_colour(cr, {0, 0, 0});
  show_text(cr, panel_title_tail(p.data), p.f.left + w + 14, baseline);
}

void draw_panel(cairo_t* cr, const PlotPicture& picture, const PlotGeometry& g, std::size_t i,
                const PlotPanel& data) {
  Panel p{picture, g, i, data, g.panels[i]};
  // The tick choice measures its labels in the current font, so the font must be set first.
  set_font(cr, kPlotLayout.text_size);
  std::vector<Tick> x_ticks = choose_x_ticks(cr, picture.x_axis, p.f, g.x_lo, g.x_hi);
  std::vector<Tick> y_ticks = linear_ticks(g.y_lo, g.y_hi);
  draw_grid(cr, p, x_ticks, y_ticks);
  // The clip cuts band, points and edge marks at the frame. It is lifted before draw_frame, whose
  // ticks and labels lie outside it.
  cairo_save(cr);
  cairo_rectangle(cr, p.f.left, p.f.top, p.f.right - p.f.left, p.f.bottom - p.f.top);
  cairo_clip(cr);
  if (data.uncertainty_band) draw_band(cr, p);
  // Exactly kDensePoints points still get markers; one more switches to density.
  if (data.points.size() > kDensePoints)
    draw_density(cr, p);
  else
    draw_markers(cr, p);
  draw_zero_line(cr, p);
  draw_edge_marks(cr, p);
  cairo_restore(cr);
  draw_frame(cr, p, x_ticks, y_ticks);
  draw_panel_title(cr, p);
}

std::string x_title(const PlotPicture& picture) {
  if (!picture.x_title.empty()) return clean_plot_text(picture.x_title);
  // Indexed by the enum's value, so the order must match PlotAxis, and a new axis needs its title
  // here.
  constexpr const char* kTitles[] = {"Pipe Reynolds number", "Beta ratio", "Pipe inside diameter"};
  return kTitles[static_cast<int>(picture.x_axis)];
}

void draw(cairo_t* cr, const PlotPicture& picture, const PlotGeometry& g) {
  const auto& L = kPlotLayout;
  // Unhinted metrics: text is laid out alike in every format and at every
  // scale (hinted advances, rounded to pixels, grow as text shrinks).
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  // Paints the background, since a new image surface starts black and a vector one empty.
  set_colour(cr, {255, 255, 255});
  cairo_paint(cr);
  // Panels past the fourth have no frame in the geometry and are skipped; with fewer, the
  // remaining places stay blank.
  for (std::size_t i = 0; i < std::min(kPlotPanels, picture.panels.size()); ++i)
    draw_panel(cr, picture, g, i, picture.panels[i]);

  std::string title = clean_plot_text(picture.title);
  set_font(cr, L.title_size);
  double w = text_width(cr, title);
  // Width grows in proportion to font size, so a title twice too wide is drawn at half size.
  // show_centred measures it again at the new size.
  if (w > L.width - 20) cairo_set_font_size(cr, L.title_size * (L.width - 20) / w);
  set_colour(cr, {0, 0, 0});
  show_centred(cr, title, L.width / 2, L.title_baseline);
  draw_legend(cr, picture, g);

  set_font(cr, L.text_size);
  show_centred(cr, x_title(picture), (g.panels[0].left + g.panels[1].right) / 2, L.height - 16);
  cairo_save(cr);
  // After the quarter turn text runs up the page and a positive baseline offset moves it right,
  // which centres the letters roughly on x = 20.
  cairo_translate(cr, 20, (g.panels[0].top + g.panels[2].bottom) / 2);
  cairo_rotate(cr, -M_PI / 2);
  show_centred(cr, clean_plot_text(picture.y_title), 0, L.text_size * 0.36);
  cairo_restore(cr);
}

// Cairo's C code calls this once per chunk. An exception must not pass through it, so a failed
// append becomes a status that render_plot later reports.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    return CAIRO_STATUS_NO_MEMORY;
  }
}

// Words of the picture for search and screen readers: in the SVG the drawn
// text is glyph outlines.
std::string description(const PlotPicture& picture, const PlotGeometry& g) {
  std::string d = clean_plot_text(picture.y_title) + " against " + x_title(picture);
  if (picture.x_axis == PlotAxis::kReynolds) d += " (logarithmic axis)";
  d += ", one panel per equation:";
  for (std::size_t i = 0; i < std::min(kPlotPanels, picture.panels.size()); ++i) {
    const PlotPanel& panel = picture.panels[i];
    d +=
        std::string(i ? "; " : " ") + clean_plot_text(panel.label) + ", " + panel_title_tail(panel);
    long long beyond = 0;
    // Each true test adds 1. On an axis from -2 to 2, residuals 2.5 and -3 count, but 2 itself,
    // NaN and infinities do not. Points left out of a sample are not counted.
    for (const PlotValue& v : panel.points)
      beyond += std::isfinite(v.residual) && (v.residual > g.y_hi || v.residual < g.y_lo);
    if (beyond > 0) d += ", " + grouped_count(beyond) + " beyond the axis";
  }
  d += ".";
  if (!picture.groups.empty()) {
    d += " Colours by " + clean_plot_text(picture.group_title) + ":";
    for (std::size_t i = 0; i < picture.groups.size(); ++i)
      d += std::string(i ? ", " : " ") + clean_plot_text(picture.groups[i]);
    d += ".";
  }
  return d;
}

void insert_description(std::string& svg, const PlotPicture& picture, const PlotGeometry& g) {
  // Searching for the svg tag first skips the XML declaration, which has a closing bracket of its
  // own. The words go in as the root's first children; if the tag is not found, the text stays as
  // it is.
  auto open = svg.find("<svg");
  if (open == std::string::npos) return;
  auto end = svg.find('>', open);
  if (end == std::string::npos) return;
  svg.insert(end + 1, "\n<title>" + xml_escape(clean_plot_text(picture.title)) +
                          "</title>\n<desc>" + xml_escape(description(picture, g)) + "</desc>");
}

}  // namespace

PlotColour plot_panel_colour(std::size_t panel) { return kPanelColours[panel % kPlotPanels]; }

// Ids from kPlotGroups upwards share the table's last entry.
PlotColour plot_group_colour(std::size_t group) {
  return kGroupColours[std::min<std::size_t>(group, kPlotGroups)];
}

PlotColour plot_band_colour() { return kBandColour; }

void release_plot_fonts() {
  // Cairo goes first, because its font caches hold fontconfig objects that FcFini expects to be
  // released.
  cairo_debug_reset_static_data();
  FcFini();
}

// Cairo calls on a failed surface or context do nothing but keep the error, so the status is
// checked once, after drawing. On failure bytes may hold partial output.
bool render_plot(const PlotPicture& picture, PlotFormat format, std::string& bytes,
                 std::string& error) {
  const auto& L = kPlotLayout;
  bytes.clear();
  // Drawing and the description both place the points: the ranges, from
  // every point, are found once.
  const PlotGeometry g = plot_geometry(picture);
  cairo_surface_t* surface = nullptr;
  switch (format) {
    case PlotFormat::kSvg:
      surface = cairo_svg_surface_create_for_stream(append_to_string, &bytes, L.width, L.height);
      cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
      break;
    case PlotFormat::kPdf:
      surface = cairo_pdf_surface_create_for_stream(append_to_string, &bytes, L.width, L.height);
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                     clean_plot_text(picture.title).c_str());
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT,
                                     description(picture, g).c_str());
      break;
    case PlotFormat::kPng:
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(L.width),
                                           static_cast<int>(L.height));
      break;
  }
  cairo_t* cr = cairo_create(surface);
  draw(cr, picture, g);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (format == PlotFormat::kPng && status == CAIRO_STATUS_SUCCESS)
    status = cairo_surface_write_to_png_stream(surface, append_to_string, &bytes);
  // Finishing writes out the rest of an SVG or PDF through append_to_string, so bytes must still
  // exist here, and write errors show in the surface's status afterwards. An earlier drawing error
  // is kept.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("cannot draw the plot: ") + cairo_status_to_string(status);
    return false;
  }
  if (format == PlotFormat::kSvg) insert_description(bytes, picture, g);
  return true;
}

// A failed render ends here before replace_file is called, so the target is not touched.
bool write_plot(const PlotTarget& target, const PlotPicture& picture, std::string& error) {
  std::string bytes;
  return render_plot(picture, target.format, bytes, error) &&
         replace_file(target.path, bytes, error);
}

}  // namespace korvin
