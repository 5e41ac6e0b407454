#include "table/plot/plot.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "table/plot/plot_ticks.h"
#include "table/plot/replace_file.h"

namespace {

constexpr double kWidth = 900;
constexpr double kHeight = 580;
constexpr const char* kFont = "DejaVu Sans";
constexpr double kTitleSize = 18;
constexpr double kTextSize = 13;
constexpr double kPlotTop = 88;
constexpr double kPlotRight = kWidth - 30;
constexpr double kPlotBottom = kHeight - 78;
constexpr double kYTitleCentre = 22;

// Lightness rises from the first series to the fourth (grey levels about
// 47, 96, 136 and 188 of 255), so that each stays apart from the others in
// grey print; the shapes tell them apart too.
enum class Shape { kCircle, kSquare, kTriangle, kDiamond };
struct SeriesStyle {
  PlotColour colour;
  Shape shape;
};
constexpr SeriesStyle kStyles[] = {
    {{27, 42, 128}, Shape::kCircle},
    {{192, 57, 43}, Shape::kSquare},
    {{80, 180, 60}, Shape::kTriangle},
    {{245, 190, 30}, Shape::kDiamond},
};
constexpr std::size_t kStyleCount = sizeof kStyles / sizeof kStyles[0];

struct Axis {
  double lo = 0, hi = 1;  // in plotted units: log10 of Re on the x axis
  std::vector<Tick> ticks;
};

bool finite_point(const PlotPoint& p) {
  return std::isfinite(p.reynolds) && p.reynolds > 0 && std::isfinite(p.residual_percent);
}

// Replaces bytes that are not UTF-8, and control characters that XML refuses,
// by U+FFFD: cairo refuses such text outright, and a file name may hold them.
std::string clean_text(std::string_view in) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t i = 0, n = in.size();
  while (i < n) {
    unsigned c = s[i];
    std::size_t len = c < 0x80           ? 1
                      : (c >> 5) == 0x6  ? 2
                      : (c >> 4) == 0xE  ? 3
                      : (c >> 3) == 0x1E ? 4
                                         : 0;
    bool ok = len != 0 && i + len <= n;
    std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; ok && k < len; ++k) {
      ok = (s[i + k] & 0xC0) == 0x80;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && cp >= kMinimum[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF) &&
         (cp >= 0x20 || cp == '\t');
    if (ok) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

std::string xml_escape(std::string_view in) {
  std::string out;
  for (char c : in) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

struct Frame {
  double left, top = kPlotTop, right = kPlotRight, bottom = kPlotBottom;
  Axis x, y;
  double px(double log_re) const { return left + (log_re - x.lo) / (x.hi - x.lo) * (right - left); }
  double py(double r) const {
    return bottom - (r / 2 - y.lo / 2) / (y.hi / 2 - y.lo / 2) * (bottom - top);
  }
};

void data_ranges(const std::vector<PlotSeries>& series, Axis& x, Axis& y) {
  double x_min = INFINITY, x_max = -INFINITY, y_min = 0, y_max = 0;
  for (const auto& s : series)
    for (const auto& p : s.points)
      if (finite_point(p)) {
        double lx = std::log10(p.reynolds);
        x_min = std::min(x_min, lx);
        x_max = std::max(x_max, lx);
        y_min = std::min(y_min, p.residual_percent);
        y_max = std::max(y_max, p.residual_percent);
      }
  if (!(x_min <= x_max)) {
    x_min = 4;
    x_max = 7;
  }
  double x_pad = x_max - x_min < 1e-9 ? 0.5 : std::max(0.03 * (x_max - x_min), 0.01);
  x.lo = x_min - x_pad;
  x.hi = x_max + x_pad;
  // Spans are taken in halves throughout the y axis, so that residuals near
  // the largest double still give a finite one.
  double half_span = y_max / 2 - y_min / 2;
  if (half_span == 0) {
    y_min = -1;
    y_max = 1;
  } else {
    constexpr double kLargest = std::numeric_limits<double>::max();
    y_min = std::max(y_min - 0.12 * half_span, -kLargest);
    y_max = std::min(y_max + 0.12 * half_span, kLargest);
  }
  y.lo = y_min;
  y.hi = y_max;
  y.ticks = linear_ticks(y.lo, y.hi);
}

void set_font(cairo_t* cr, double size) {
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

double text_width(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  return e.x_advance;
}

constexpr double kExponentScale = 0.72;

double label_width(cairo_t* cr, const TickLabel& label) {
  double w = text_width(cr, label.base);
  if (!label.exponent.empty()) {
    cairo_save(cr);
    cairo_set_font_size(cr, kTextSize * kExponentScale);
    w += 1 + text_width(cr, label.exponent);
    cairo_restore(cr);
  }
  return w;
}

// Draws label with its left end at x and its baseline at y.
void show_label(cairo_t* cr, const TickLabel& label, double x, double y) {
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, label.base.c_str());
  if (label.exponent.empty()) return;
  double base_width = text_width(cr, label.base);
  cairo_save(cr);
  cairo_set_font_size(cr, kTextSize * kExponentScale);
  cairo_move_to(cr, x + base_width + 1, y - kTextSize * 0.45);
  cairo_show_text(cr, label.exponent.c_str());
  cairo_restore(cr);
}

void show_centred(cairo_t* cr, const std::string& text, double cx, double baseline) {
  cairo_move_to(cr, cx - text_width(cr, text) / 2, baseline);
  cairo_show_text(cr, text.c_str());
}

// How markers are drawn for a number of points in all. Many points get
// smaller and fainter markers, so that where they crowd the density shows and
// the series drawn last does not hide the others. Marker coordinates lie on a
// grid of 1/grid pixels: no visible change, and much shorter numbers in the
// SVG; for large sets whole pixels, so that every marker of a series that
// falls on the same pixel would be drawn identically and is drawn once.
struct MarkerStyle {
  double radius, opacity, grid;
};
MarkerStyle marker_style(std::size_t points) {
  if (points <= 1000) return {4, 0.85, 4};
  if (points <= 20000) return {3, 0.6, 4};
  return {2, 0.4, 1};
}

double snap(double v, double grid) { return std::round(v * grid) / grid; }

void marker_path(cairo_t* cr, Shape shape, double cx, double cy, double r, double grid) {
  cx = snap(cx, grid);
  cy = snap(cy, grid);
  auto to = [&](double dx, double dy, bool first) {
    if (first)
      cairo_move_to(cr, cx + snap(dx, grid), cy + snap(dy, grid));
    else
      cairo_line_to(cr, cx + snap(dx, grid), cy + snap(dy, grid));
  };
  switch (shape) {
    case Shape::kCircle:
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
      break;
    case Shape::kSquare: {
      double h = r * 0.85;
      to(-h, -h, true), to(h, -h, false), to(h, h, false), to(-h, h, false);
      break;
    }
    case Shape::kTriangle: {
      double h = r * 1.15;
      to(0, -h, true), to(h * 0.87, h * 0.5, false), to(-h * 0.87, h * 0.5, false);
      break;
    }
    case Shape::kDiamond: {
      double h = r * 1.2;
      to(0, -h, true), to(h * 0.8, 0, false), to(0, h, false), to(-h * 0.8, 0, false);
      break;
    }
  }
  cairo_close_path(cr);
}

const SeriesStyle& style_of(std::size_t index) { return kStyles[index % kStyleCount]; }

// All markers of a series are one path, filled once: one SVG element per
// series instead of one per point.
void draw_markers(cairo_t* cr, const Frame& f, const PlotSeries& s, const SeriesStyle& style,
                  const MarkerStyle& marker) {
  std::unordered_set<std::uint64_t> drawn;
  drawn.reserve(std::min<std::size_t>(s.points.size(), 1 << 20));
  cairo_new_path(cr);
  for (const auto& p : s.points) {
    if (!finite_point(p)) continue;
    double x = f.px(std::log10(p.reynolds)), y = f.py(p.residual_percent);
    if (!(x >= f.left - 1 && x <= f.right + 1 && y >= f.top - 1 && y <= f.bottom + 1)) continue;
    auto cell = (static_cast<std::uint64_t>(std::lround(x)) << 32) |
                static_cast<std::uint32_t>(std::lround(y));
    if (!drawn.insert(cell).second) continue;
    marker_path(cr, style.shape, x, y, marker.radius, marker.grid);
  }
  cairo_set_source_rgba(cr, style.colour.r / 255.0, style.colour.g / 255.0, style.colour.b / 255.0,
                        marker.opacity);
  cairo_fill(cr);
}

// Over the markers, so that a dense cloud does not hide it.
void draw_zero_line(cairo_t* cr, const Frame& f) {
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
  cairo_set_line_width(cr, 1.5);
  double zero = f.py(0);
  cairo_move_to(cr, f.left, zero);
  cairo_line_to(cr, f.right, zero);
  cairo_stroke(cr);
}

void draw_axes(cairo_t* cr, const Frame& f) {
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
  for (const auto& t : f.y.ticks) {
    double y = std::round(f.py(t.value)) + 0.5;
    cairo_move_to(cr, f.left, y);
    cairo_line_to(cr, f.right, y);
  }
  for (const auto& t : f.x.ticks) {
    if (!t.major) continue;
    double x = std::round(f.px(t.value)) + 0.5;
    cairo_move_to(cr, x, f.top);
    cairo_line_to(cr, x, f.bottom);
  }
  cairo_stroke(cr);

  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, std::round(f.left) + 0.5, std::round(f.top) + 0.5,
                  std::round(f.right) - std::round(f.left),
                  std::round(f.bottom) - std::round(f.top));
  for (const auto& t : f.x.ticks) {
    double x = std::round(f.px(t.value)) + 0.5;
    cairo_move_to(cr, x, std::round(f.bottom) + 0.5);
    cairo_line_to(cr, x, std::round(f.bottom) + 0.5 + (t.major ? 6 : 3));
  }
  for (const auto& t : f.y.ticks) {
    double y = std::round(f.py(t.value)) + 0.5;
    cairo_move_to(cr, std::round(f.left) + 0.5, y);
    cairo_line_to(cr, std::round(f.left) + 0.5 - 6, y);
  }
  cairo_stroke(cr);

  set_font(cr, kTextSize);
  for (const auto& t : f.x.ticks)
    if (t.major)
      show_label(cr, t.label, f.px(t.value) - label_width(cr, t.label) / 2, f.bottom + 24);
  for (const auto& t : f.y.ticks)
    show_label(cr, t.label, f.left - 10 - label_width(cr, t.label),
               f.py(t.value) + kTextSize * 0.36);

  show_centred(cr, "Pipe Reynolds number", (f.left + f.right) / 2, kHeight - 22);
  cairo_save(cr);
  cairo_translate(cr, kYTitleCentre, (f.top + f.bottom) / 2);
  cairo_rotate(cr, -M_PI / 2);
  show_centred(cr, "Residual (%)", 0, kTextSize * 0.36);
  cairo_restore(cr);
}

// The legend is one row between the title and the plot, centred, so that it
// never hides a point.
void draw_legend(cairo_t* cr, const std::vector<std::string>& labels) {
  constexpr double kMarkerRadius = 5, kGap = 8, kSpacing = 30, kBaseline = 66;
  set_font(cr, kTextSize);
  double total = 0;
  for (const auto& l : labels) total += 2 * kMarkerRadius + kGap + text_width(cr, l) + kSpacing;
  total -= kSpacing;
  double scale = total > kWidth - 20 ? (kWidth - 20) / total : 1;
  cairo_save(cr);
  cairo_translate(cr, kWidth / 2 - total * scale / 2, kBaseline);
  cairo_scale(cr, scale, scale);
  double x = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const auto& style = style_of(i);
    cairo_new_path(cr);
    marker_path(cr, style.shape, x + kMarkerRadius, -kTextSize * 0.36, kMarkerRadius, 4);
    cairo_set_source_rgb(cr, style.colour.r / 255.0, style.colour.g / 255.0,
                         style.colour.b / 255.0);
    cairo_fill(cr);
    x += 2 * kMarkerRadius + kGap;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x, 0);
    cairo_show_text(cr, labels[i].c_str());
    x += text_width(cr, labels[i]) + kSpacing;
  }
  cairo_restore(cr);
}

// The title shrinks to fit the width rather than run off the picture.
void draw_title(cairo_t* cr, const std::string& title) {
  set_font(cr, kTitleSize);
  double w = text_width(cr, title);
  if (w > kWidth - 20) cairo_set_font_size(cr, kTitleSize * (kWidth - 20) / w);
  cairo_set_source_rgb(cr, 0, 0, 0);
  show_centred(cr, title, kWidth / 2, 32);
}

// Labelled ticks that keep this gap between their labels.
constexpr double kLabelGap = 14;
constexpr std::size_t kMostLabels = 8;

bool labels_fit(cairo_t* cr, const Frame& f, const std::vector<Tick>& ticks) {
  double previous_end = -INFINITY;
  std::size_t count = 0;
  for (const auto& t : ticks) {
    if (!t.major) continue;
    double w = label_width(cr, t.label), x = f.px(t.value) - w / 2;
    if (x < previous_end + kLabelGap || x < 2 || x + w > kWidth - 2 || ++count > kMostLabels)
      return false;
    previous_end = x + w;
  }
  return count >= 2 || ticks.size() <= 1;
}

// The densest labelling of the Reynolds axis whose labels do not crowd nor
// run off the picture: 1, 2, 3 and 5 times the powers of ten over a range of
// under two and a half decades, the powers of ten over a longer one, only
// every second, fifth, ... of them over very many decades.
std::vector<Tick> reynolds_ticks(cairo_t* cr, const Frame& f) {
  set_font(cr, kTextSize);
  double lo = f.x.lo, hi = f.x.hi;
  std::vector<Tick> ticks;
  if (hi - lo < 0.8) {
    for (int target : {6, 4, 3, 2}) {
      ticks = narrow_log_ticks(lo, hi, target);
      if (labels_fit(cr, f, ticks)) break;
    }
    return ticks;
  }
  constexpr unsigned kMantissas[] = {1u << 1 | 1u << 2 | 1u << 3 | 1u << 5,
                                     1u << 1 | 1u << 2 | 1u << 5, 1u << 1 | 1u << 3};
  if (hi - lo < 2.5)
    for (unsigned m : kMantissas) {
      ticks = log_ticks(lo, hi, m, 1);
      if (labels_fit(cr, f, ticks)) return ticks;
    }
  for (int step : {1, 2, 3, 5, 10, 20, 25, 50, 100, 200, 250}) {
    ticks = log_ticks(lo, hi, 1u << 1, step);
    if (labels_fit(cr, f, ticks)) return ticks;
  }
  return ticks;
}

void draw(cairo_t* cr, const std::string& title, const std::vector<std::string>& labels,
          const std::vector<PlotSeries>& series) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);

  Frame f;
  data_ranges(series, f.x, f.y);
  set_font(cr, kTextSize);
  double widest = 0;
  for (const auto& t : f.y.ticks) widest = std::max(widest, label_width(cr, t.label));
  f.left = std::min(kYTitleCentre + kTextSize + 14 + widest, kWidth / 2);

  f.x.ticks = reynolds_ticks(cr, f);
  draw_axes(cr, f);
  std::size_t total = 0;
  for (const auto& s : series) total += s.points.size();
  MarkerStyle marker = marker_style(total);
  double radius = marker.radius;
  cairo_save(cr);
  cairo_rectangle(cr, f.left - 2 * radius, f.top - 2 * radius, f.right - f.left + 4 * radius,
                  f.bottom - f.top + 4 * radius);
  cairo_clip(cr);
  for (std::size_t i = 0; i < series.size(); ++i)
    draw_markers(cr, f, series[i], style_of(i), marker);
  cairo_restore(cr);
  draw_zero_line(cr, f);
  draw_legend(cr, labels);
  draw_title(cr, title);
}

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    return CAIRO_STATUS_NO_MEMORY;
  }
}

// Screen readers and text search find the words in <title> and <desc>: the
// drawn text is glyph outlines.
void insert_description(std::string& svg, const std::string& title,
                        const std::vector<std::string>& labels) {
  auto open = svg.find("<svg");
  if (open == std::string::npos) return;
  auto end = svg.find('>', open);
  if (end == std::string::npos) return;
  std::string desc = "Residual (%) against Pipe Reynolds number (logarithmic axis). Legend:";
  for (std::size_t i = 0; i < labels.size(); ++i) desc += (i ? ", " : " ") + labels[i];
  desc += ".";
  svg.insert(end + 1,
             "\n<title>" + xml_escape(title) + "</title>\n<desc>" + xml_escape(desc) + "</desc>");
}

}  // namespace

PlotColour plot_series_colour(std::size_t index) { return style_of(index).colour; }

void release_plot_fonts() {
  cairo_debug_reset_static_data();
  FcFini();
}

bool render_residual_plot(const std::string& title, const std::vector<PlotSeries>& series,
                          std::string& svg, std::string& error) {
  std::string clean_title = clean_text(title);
  std::vector<std::string> labels;
  for (const auto& s : series) labels.push_back(clean_text(s.label));

  svg.clear();
  cairo_surface_t* surface =
      cairo_svg_surface_create_for_stream(append_to_string, &svg, kWidth, kHeight);
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  cairo_t* cr = cairo_create(surface);
  draw(cr, clean_title, labels, series);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("cannot draw the plot: ") + cairo_status_to_string(status);
    return false;
  }
  insert_description(svg, clean_title, labels);
  return true;
}

bool write_residual_plot(const std::string& path, const std::string& title,
                         const std::vector<PlotSeries>& series, std::string& error) {
  std::string svg;
  return render_residual_plot(title, series, svg, error) && replace_file(path, svg, error);
}
