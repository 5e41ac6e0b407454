#include "table/plot/plot.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_set>

#include "table/plot/plot_geometry.h"
#include "table/plot/plot_text.h"
#include "table/plot/plot_ticks.h"
#include "table/plot/replace_file.h"

namespace korvin {
namespace {

using detail::kPlotLayout;

constexpr const char* kFont = "DejaVu Sans";

// The equations' colours rise in lightness from the first to the fourth, so
// that they stay apart in grey print; their shapes tell them apart too.
enum class Shape { kCircle, kSquare, kTriangle, kDiamond };
constexpr PlotColour kPanelColours[kPlotPanels] = {
    {27, 42, 128}, {192, 57, 43}, {80, 175, 60}, {235, 175, 25}};
constexpr Shape kPanelShapes[kPlotPanels] = {Shape::kCircle, Shape::kSquare, Shape::kTriangle,
                                             Shape::kDiamond};
// Ten colours that stay apart on white, and grey for the groups beyond them.
constexpr PlotColour kGroupColours[kPlotGroups + 1] = {
    {31, 100, 180},  {235, 120, 20}, {40, 150, 60},  {205, 40, 45}, {130, 90, 185}, {140, 85, 60},
    {220, 100, 180}, {160, 160, 30}, {20, 170, 190}, {20, 30, 90},  {150, 150, 150}};
constexpr PlotColour kInk = {64, 64, 64};
constexpr PlotColour kBandColour = {196, 214, 236};

void set_colour(cairo_t* cr, PlotColour c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void set_font(cairo_t* cr, double size, bool bold = false) {
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

double text_width(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  return e.x_advance;
}

void show_text(cairo_t* cr, const std::string& text, double x, double baseline) {
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, text.c_str());
}

void show_centred(cairo_t* cr, const std::string& text, double cx, double baseline) {
  show_text(cr, text, cx - text_width(cr, text) / 2, baseline);
}

constexpr double kExponentScale = 0.72;

double label_width(cairo_t* cr, const TickLabel& label) {
  double w = text_width(cr, label.base);
  if (!label.exponent.empty()) {
    cairo_save(cr);
    cairo_set_font_size(cr, kPlotLayout.text_size * kExponentScale);
    w += 1 + text_width(cr, label.exponent);
    cairo_restore(cr);
  }
  return w;
}

// Draws label with its left end at x and its baseline at y; an exponent raised.
void show_label(cairo_t* cr, const TickLabel& label, double x, double y) {
  show_text(cr, label.base, x, y);
  if (label.exponent.empty()) return;
  double base_width = text_width(cr, label.base);
  cairo_save(cr);
  cairo_set_font_size(cr, kPlotLayout.text_size * kExponentScale);
  show_text(cr, label.exponent, x + base_width + 1, y - kPlotLayout.text_size * 0.45);
  cairo_restore(cr);
}

// Corners on a grid of quarter pixels, as the centres are.
void marker_path(cairo_t* cr, Shape shape, double cx, double cy, double r) {
  auto q = [](double v) { return std::round(v * 4) / 4; };
  auto to = [&](double dx, double dy, bool first) {
    (first ? cairo_move_to : cairo_line_to)(cr, cx + q(dx), cy + q(dy));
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

std::uint64_t cell_key(double x, double y, std::uint64_t style) {
  return (style << 48) ^ (static_cast<std::uint64_t>(std::lround(x) & 0xFFFFFF) << 24) ^
         static_cast<std::uint64_t>(std::lround(y) & 0xFFFFFF);
}

// Markers of one colour and fill are one path: one SVG element per kind
// instead of one per point. A marker on the pixel of one already drawn alike
// adds nothing and is left out.
void draw_markers(cairo_t* cr, const Panel& p) {
  std::size_t n = p.data.points.size();
  const double radius = n <= 300 ? 4 : 3;
  const double alpha = n <= 300 ? 0.9 : 0.7;
  std::map<std::pair<std::size_t, bool>, std::vector<std::pair<double, double>>> kinds;
  std::unordered_set<std::uint64_t> drawn;
  for (const PlotValue& v : p.data.points) {
    if (!p.drawable(v) || !p.in_range(v)) continue;
    // On a grid of quarter pixels: no visible change, and much shorter
    // numbers in an SVG.
    double x = std::round(p.px(v.x) * 4) / 4, y = std::round(p.py(v.residual) * 4) / 4;
    std::size_t c = p.colour_index(v);
    if (!drawn.insert(cell_key(x, y, c * 2 + v.inside_limits)).second) continue;
    kinds[{c, v.inside_limits}].push_back({x, y});
  }
  // Hollow markers first: a filled one is never hidden by a ring.
  for (bool filled : {false, true})
    for (const auto& [kind, points] : kinds) {
      if (kind.second != filled) continue;
      cairo_new_path(cr);
      for (auto [x, y] : points) marker_path(cr, kPanelShapes[p.index], x, y, radius);
      set_colour(cr, p.colour(kind.first), filled ? alpha : 1);
      if (filled) {
        cairo_fill(cr);
      } else {
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
      }
    }
}

// Past kDensePoints, squares of kBin pixels shaded by how many points fall
// in each (on a log scale, so that single points still show), in the colour
// of the group most of them belong to; a square where most points lie outside
// the limits is drawn hollow, as their markers would be.
void draw_density(cairo_t* cr, const Panel& p) {
  constexpr double kBin = 4;
  constexpr int kLevels = 8;
  const int columns = static_cast<int>(std::ceil((p.f.right - p.f.left) / kBin));
  const int rows = static_cast<int>(std::ceil((p.f.bottom - p.f.top) / kBin));
  const std::size_t colours = p.grouped() ? kPlotGroups + 1 : 1;
  std::vector<std::uint32_t> count(static_cast<std::size_t>(columns * rows));
  std::vector<std::uint32_t> outside(count.size()), by_colour(count.size() * colours);
  for (const PlotValue& v : p.data.points) {
    if (!p.drawable(v) || !p.in_range(v)) continue;
    int c = std::clamp(static_cast<int>((p.px(v.x) - p.f.left) / kBin), 0, columns - 1);
    int r = std::clamp(static_cast<int>((p.py(v.residual) - p.f.top) / kBin), 0, rows - 1);
    std::size_t bin = static_cast<std::size_t>(r * columns + c);
    ++count[bin];
    outside[bin] += !v.inside_limits;
    ++by_colour[bin * colours + p.colour_index(v)];
  }
  std::uint32_t most = *std::max_element(count.begin(), count.end());
  if (most == 0) return;
  using Kind = std::tuple<std::size_t, bool, int>;  // colour, filled, shade level
  std::map<Kind, std::vector<std::size_t>> kinds;
  for (std::size_t bin = 0; bin < count.size(); ++bin) {
    if (count[bin] == 0) continue;
    const std::uint32_t* c = &by_colour[bin * colours];
    std::size_t colour = static_cast<std::size_t>(std::max_element(c, c + colours) - c);
    int level = 1 + static_cast<int>(
                        std::lround((kLevels - 1) * std::log1p(count[bin]) / std::log1p(most)));
    kinds[{colour, 2 * outside[bin] <= count[bin], level}].push_back(bin);
  }
  for (const auto& [kind, bins] : kinds) {
    auto [colour, filled, level] = kind;
    cairo_new_path(cr);
    for (std::size_t bin : bins) {
      double x = p.f.left + static_cast<double>(bin % columns) * kBin;
      double y = p.f.top + static_cast<double>(bin / columns) * kBin;
      if (filled)
        cairo_rectangle(cr, x, y, kBin, kBin);
      else
        cairo_rectangle(cr, x + 0.5, y + 0.5, kBin - 1, kBin - 1);
    }
    set_colour(cr, p.colour(colour), 0.2 + 0.8 * level / kLevels);
    if (filled) {
      cairo_fill(cr);
    } else {
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  }
}

// Each point's uncertainty as a bar from -U to +U; per column of two pixels
// the largest within three columns, so that the bars of neighbouring points
// join into a band however many points there are.
void draw_band(cairo_t* cr, const Panel& p) {
  constexpr double kColumn = 2;
  const int columns = static_cast<int>(std::ceil((p.f.right - p.f.left) / kColumn));
  std::vector<double> widest(static_cast<std::size_t>(columns), 0);
  for (const PlotValue& v : p.data.points) {
    if (!p.drawable(v) || !(v.uncertainty > 0) || !std::isfinite(v.uncertainty)) continue;
    int c = static_cast<int>((p.px(v.x) - p.f.left) / kColumn);
    if (c < 0 || c >= columns) continue;
    widest[static_cast<std::size_t>(c)] =
        std::max(widest[static_cast<std::size_t>(c)], v.uncertainty);
  }
  constexpr int kReach = 3;
  std::vector<double> band(widest.size(), 0);
  for (int c = 0; c < columns; ++c)
    for (int k = std::max(0, c - kReach); k <= std::min(columns - 1, c + kReach); ++k)
      band[static_cast<std::size_t>(c)] =
          std::max(band[static_cast<std::size_t>(c)], widest[static_cast<std::size_t>(k)]);
  cairo_new_path(cr);
  for (int c = 0; c < columns;) {
    double u = band[static_cast<std::size_t>(c)];
    int end = c + 1;
    while (end < columns && band[static_cast<std::size_t>(end)] == u) ++end;
    if (u > 0) {
      double top = std::max(p.py(u), p.f.top), bottom = std::min(p.py(-u), p.f.bottom);
      cairo_rectangle(cr, p.f.left + c * kColumn, top, (end - c) * kColumn, bottom - top);
    }
    c = end;
  }
  set_colour(cr, kBandColour);
  cairo_fill(cr);
}

void edge_mark_path(cairo_t* cr, double x, double edge, double direction) {
  cairo_move_to(cr, x, edge + direction);
  cairo_line_to(cr, x + 4, edge - 6 * direction);
  cairo_line_to(cr, x - 4, edge - 6 * direction);
  cairo_close_path(cr);
}

// Points beyond the residual axis: a mark on the edge they lie beyond, at
// their x, and their count in the panel's corner.
void draw_edge_marks(cairo_t* cr, const Panel& p) {
  long long above = 0, below = 0;
  std::map<std::size_t, std::vector<std::pair<double, double>>> kinds;
  std::unordered_set<std::uint64_t> drawn;
  for (const PlotValue& v : p.data.points) {
    if (!p.drawable(v) || p.in_range(v)) continue;
    bool up = v.residual > p.g.y_hi;
    (up ? above : below) += 1;
    double x = p.px(v.x);
    std::size_t c = p.colour_index(v);
    if (!drawn.insert(cell_key(x, up, c)).second) continue;
    kinds[c].push_back({x, up ? p.f.top : p.f.bottom});
  }
  for (const auto& [colour, marks] : kinds) {
    cairo_new_path(cr);
    for (auto [x, edge] : marks) edge_mark_path(cr, x, edge, edge == p.f.top ? -1 : 1);
    set_colour(cr, p.colour(colour));
    cairo_fill(cr);
  }
  if (above == 0 && below == 0) return;
  std::string text = "beyond the axis:";
  if (above > 0) text += " " + grouped_count(above) + " \xE2\x96\xB2";
  if (below > 0) text += (above > 0 ? ", " : " ") + grouped_count(below) + " \xE2\x96\xBC";
  set_font(cr, kPlotLayout.text_size * 0.9);
  double w = text_width(cr, text), x = p.f.right - 8 - w, y = p.f.top + 22;
  cairo_rectangle(cr, x - 4, y - 12, w + 8, 16);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_fill(cr);
  set_colour(cr, kInk);
  show_text(cr, text, x, y);
}

constexpr double kLabelGap = 14;

bool labels_fit(cairo_t* cr, const PlotFrame& f, double lo, double hi,
                const std::vector<Tick>& ticks) {
  double previous_end = -INFINITY;
  std::size_t count = 0;
  for (const auto& t : ticks) {
    if (!t.major) continue;
    double w = label_width(cr, t.label);
    double x = f.left + (t.value - lo) / (hi - lo) * (f.right - f.left) - w / 2;
    if (x < previous_end + kLabelGap || x < 2 || x + w > kPlotLayout.width - 2 || ++count > 7)
      return false;
    previous_end = x + w;
  }
  return count >= 2 || ticks.size() <= 1;
}

// The densest labelling of the Reynolds axis whose labels neither crowd nor
// run off the picture: 1, 2, 3 and 5 times the powers of ten over a range of
// under two and a half decades, the powers of ten over a longer one, only
// every second, fifth, ... of them over very many decades.
std::vector<Tick> reynolds_ticks(cairo_t* cr, const PlotFrame& f, double lo, double hi) {
  std::vector<Tick> ticks;
  if (hi - lo < 0.8) {
    for (int target : {6, 4, 3, 2}) {
      ticks = narrow_log_ticks(lo, hi, target);
      if (labels_fit(cr, f, lo, hi, ticks)) break;
    }
    return ticks;
  }
  constexpr unsigned kMantissas[] = {1u << 1 | 1u << 2 | 1u << 3 | 1u << 5,
                                     1u << 1 | 1u << 2 | 1u << 5, 1u << 1 | 1u << 3};
  if (hi - lo < 2.5)
    for (unsigned m : kMantissas) {
      ticks = log_ticks(lo, hi, m, 1);
      if (labels_fit(cr, f, lo, hi, ticks)) return ticks;
    }
  for (int step : {1, 2, 3, 5, 10, 20, 25, 50, 100, 200, 250}) {
    ticks = log_ticks(lo, hi, 1u << 1, step);
    if (labels_fit(cr, f, lo, hi, ticks)) return ticks;
  }
  return ticks;
}

// Linear ticks with every k-th labelled, the smallest k whose labels fit.
std::vector<Tick> linear_x_ticks(cairo_t* cr, const PlotFrame& f, double lo, double hi) {
  const std::vector<Tick> all = linear_ticks(lo, hi);
  std::vector<Tick> ticks;
  for (std::size_t every : {1, 2, 4, 5, 10}) {
    ticks = all;
    for (std::size_t i = 0; i < ticks.size(); ++i) ticks[i].major = i % every == 0;
    if (labels_fit(cr, f, lo, hi, ticks)) break;
  }
  return ticks;
}

void draw_grid(cairo_t* cr, const Panel& p, const std::vector<Tick>& x_ticks,
               const std::vector<Tick>& y_ticks) {
  cairo_set_line_width(cr, 1);
  set_colour(cr, {226, 226, 226});
  for (const auto& t : y_ticks) {
    double y = std::round(p.g.py(p.index, t.value)) + 0.5;
    cairo_move_to(cr, p.f.left, y);
    cairo_line_to(cr, p.f.right, y);
  }
  for (const auto& t : x_ticks) {
    if (!t.major) continue;
    double x = std::round(p.g.px(p.index, t.value)) + 0.5;
    cairo_move_to(cr, x, p.f.top);
    cairo_line_to(cr, x, p.f.bottom);
  }
  cairo_stroke(cr);
}

// Over the points, so that a dense cloud does not hide it.
void draw_zero_line(cairo_t* cr, const Panel& p) {
  set_colour(cr, kInk);
  cairo_set_line_width(cr, 1.2);
  double zero = std::round(p.py(0)) + 0.5;
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, p.f.left, zero);
  cairo_line_to(cr, p.f.right, zero);
  cairo_stroke(cr);
}

// The frame and its ticks; labels only on the outer edges of the grid, as
// the axes are shared.
void draw_frame(cairo_t* cr, const Panel& p, const std::vector<Tick>& x_ticks,
                const std::vector<Tick>& y_ticks) {
  const detail::PanelSlot& slot = detail::kPanelSlots[p.index];
  set_colour(cr, {0, 0, 0});
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, p.f.left + 0.5, p.f.top + 0.5, p.f.right - p.f.left, p.f.bottom - p.f.top);
  for (const auto& t : x_ticks) {
    double x = std::round(p.g.px(p.index, t.value)) + 0.5;
    cairo_move_to(cr, x, p.f.bottom + 0.5);
    cairo_line_to(cr, x, p.f.bottom + 0.5 + (t.major ? 5 : 3));
  }
  for (const auto& t : y_ticks) {
    double y = std::round(p.g.py(p.index, t.value)) + 0.5;
    cairo_move_to(cr, p.f.left + 0.5, y);
    cairo_line_to(cr, p.f.left + 0.5 - 5, y);
  }
  cairo_stroke(cr);
  set_font(cr, kPlotLayout.text_size);
  if (slot.row == 1)
    for (const auto& t : x_ticks)
      if (t.major)
        show_label(cr, t.label, p.g.px(p.index, t.value) - label_width(cr, t.label) / 2,
                   p.f.bottom + 21);
  if (slot.column == 0)
    for (const auto& t : y_ticks)
      show_label(cr, t.label, p.f.left - 9 - label_width(cr, t.label),
                 p.g.py(p.index, t.value) + kPlotLayout.text_size * 0.36);
}

std::string panel_title_tail(const PlotPanel& data) {
  if (data.count == 0 && data.points.empty()) return "no residuals";
  long long n = std::max<long long>(data.count, static_cast<long long>(data.points.size()));
  std::string text = "n = " + grouped_count(n);
  if (static_cast<long long>(data.points.size()) < n)
    text += " (" + grouped_count(static_cast<long long>(data.points.size())) + " drawn)";
  return text + "   rms " + short_decimal(data.rms) + " %";
}

void draw_panel_title(cairo_t* cr, const Panel& p) {
  const double baseline = p.f.top - kPlotLayout.panel_title_rise;
  std::string label = clean_plot_text(p.data.label);
  set_font(cr, kPlotLayout.panel_title_size, true);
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
  set_font(cr, kPlotLayout.text_size);
  std::vector<Tick> x_ticks = picture.x_axis == PlotAxis::kReynolds
                                  ? reynolds_ticks(cr, p.f, g.x_lo, g.x_hi)
                                  : linear_x_ticks(cr, p.f, g.x_lo, g.x_hi);
  std::vector<Tick> y_ticks = linear_ticks(g.y_lo, g.y_hi);
  draw_grid(cr, p, x_ticks, y_ticks);
  cairo_save(cr);
  cairo_rectangle(cr, p.f.left, p.f.top, p.f.right - p.f.left, p.f.bottom - p.f.top);
  cairo_clip(cr);
  if (data.uncertainty_band) draw_band(cr, p);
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

// A legend entry: a mark drawn in a small box, then its text.
enum class Mark { kFilled, kHollow, kBand, kEdge, kDensity, kGroup, kNone };
struct LegendEntry {
  Mark mark;
  PlotColour colour;
  std::string text;
};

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
  set_font(cr, kPlotLayout.text_size);
  double total = 0;
  for (const auto& e : entries)
    total +=
        (e.mark == Mark::kNone ? 0 : kMarkWidth + kMarkGap) + text_width(cr, e.text) + kEntryGap;
  total -= kEntryGap;
  double room = kPlotLayout.width - 20;
  double scale = total > room ? room / total : 1;
  cairo_save(cr);
  cairo_translate(cr, kPlotLayout.width / 2 - total * scale / 2, baseline);
  cairo_scale(cr, scale, scale);
  double x = 0;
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

bool any_point(const PlotPicture& picture, auto&& test) {
  for (std::size_t i = 0; i < std::min(kPlotPanels, picture.panels.size()); ++i)
    for (const PlotValue& v : picture.panels[i].points)
      if (test(picture.panels[i], v)) return true;
  return false;
}

// The first row explains the marks the picture uses; the second, with
// groups, names their colours.
void draw_legend(cairo_t* cr, const PlotPicture& picture, const PlotGeometry& g) {
  std::vector<LegendEntry> marks = {{Mark::kFilled, kInk, "inside the equation's limits"},
                                    {Mark::kHollow, kInk, "outside them"}};
  if (any_point(picture, [](const PlotPanel& p, const PlotValue& v) {
        return p.uncertainty_band && v.uncertainty > 0;
      }))
    marks.push_back({Mark::kBand, kInk, "ISO uncertainty of C (\xC2\xB1U)"});
  if (any_point(picture, [&](const PlotPanel&, const PlotValue& v) {
        return std::isfinite(v.residual) && (v.residual > g.y_hi || v.residual < g.y_lo);
      }))
    marks.push_back({Mark::kEdge, kInk, "beyond the axis (counted)"});
  for (std::size_t i = 0; i < std::min(kPlotPanels, picture.panels.size()); ++i)
    if (picture.panels[i].points.size() > kDensePoints) {
      marks.push_back({Mark::kDensity, kInk, "shade: points per square"});
      break;
    }
  const double first = kPlotLayout.legend_baseline;
  draw_legend_row(cr, marks, first);
  if (picture.groups.empty()) return;
  std::vector<LegendEntry> groups;
  if (!picture.group_title.empty())
    groups.push_back({Mark::kNone, kInk, clean_plot_text(picture.group_title) + ":"});
  for (std::size_t i = 0; i < std::min(picture.groups.size(), kPlotGroups); ++i) {
    std::string name = clean_plot_text(picture.groups[i]);
    groups.push_back({Mark::kGroup, kGroupColours[i], name.empty() ? "(empty)" : name});
  }
  if (any_point(picture,
                [](const PlotPanel&, const PlotValue& v) { return v.group >= kPlotGroups; }))
    groups.push_back({Mark::kGroup, kGroupColours[kPlotGroups], "other"});
  draw_legend_row(cr, groups, first + kPlotLayout.legend_row);
}

std::string x_title(const PlotPicture& picture) {
  if (!picture.x_title.empty()) return clean_plot_text(picture.x_title);
  constexpr const char* kTitles[] = {"Pipe Reynolds number", "Beta ratio", "Pipe inside diameter"};
  return kTitles[static_cast<int>(picture.x_axis)];
}

void draw(cairo_t* cr, const PlotPicture& picture) {
  const auto& L = kPlotLayout;
  // Unhinted metrics: text is laid out alike in every format and at every
  // scale (hinted advances, rounded to pixels, grow as text shrinks).
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  set_colour(cr, {255, 255, 255});
  cairo_paint(cr);
  PlotGeometry g = plot_geometry(picture);
  for (std::size_t i = 0; i < std::min(kPlotPanels, picture.panels.size()); ++i)
    draw_panel(cr, picture, g, i, picture.panels[i]);

  std::string title = clean_plot_text(picture.title);
  set_font(cr, L.title_size);
  double w = text_width(cr, title);
  if (w > L.width - 20) cairo_set_font_size(cr, L.title_size * (L.width - 20) / w);
  set_colour(cr, {0, 0, 0});
  show_centred(cr, title, L.width / 2, L.title_baseline);
  draw_legend(cr, picture, g);

  set_font(cr, L.text_size);
  show_centred(cr, x_title(picture), (g.panels[0].left + g.panels[1].right) / 2, L.height - 16);
  cairo_save(cr);
  cairo_translate(cr, 20, (g.panels[0].top + g.panels[2].bottom) / 2);
  cairo_rotate(cr, -M_PI / 2);
  show_centred(cr, clean_plot_text(picture.y_title), 0, L.text_size * 0.36);
  cairo_restore(cr);
}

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
std::string description(const PlotPicture& picture) {
  std::string d = clean_plot_text(picture.y_title) + " against " + x_title(picture);
  if (picture.x_axis == PlotAxis::kReynolds) d += " (logarithmic axis)";
  d += ", one panel per equation:";
  const PlotGeometry g = plot_geometry(picture);
  for (std::size_t i = 0; i < std::min(kPlotPanels, picture.panels.size()); ++i) {
    const PlotPanel& panel = picture.panels[i];
    d +=
        std::string(i ? "; " : " ") + clean_plot_text(panel.label) + ", " + panel_title_tail(panel);
    long long beyond = 0;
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

void insert_description(std::string& svg, const PlotPicture& picture) {
  auto open = svg.find("<svg");
  if (open == std::string::npos) return;
  auto end = svg.find('>', open);
  if (end == std::string::npos) return;
  svg.insert(end + 1, "\n<title>" + xml_escape(clean_plot_text(picture.title)) +
                          "</title>\n<desc>" + xml_escape(description(picture)) + "</desc>");
}

}  // namespace

PlotColour plot_panel_colour(std::size_t panel) { return kPanelColours[panel % kPlotPanels]; }

PlotColour plot_group_colour(std::size_t group) {
  return kGroupColours[std::min<std::size_t>(group, kPlotGroups)];
}

PlotColour plot_band_colour() { return kBandColour; }

void release_plot_fonts() {
  cairo_debug_reset_static_data();
  FcFini();
}

bool render_plot(const PlotPicture& picture, PlotFormat format, std::string& bytes,
                 std::string& error) {
  const auto& L = kPlotLayout;
  bytes.clear();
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
                                     description(picture).c_str());
      break;
    case PlotFormat::kPng:
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(L.width),
                                           static_cast<int>(L.height));
      break;
  }
  cairo_t* cr = cairo_create(surface);
  draw(cr, picture);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (format == PlotFormat::kPng && status == CAIRO_STATUS_SUCCESS)
    status = cairo_surface_write_to_png_stream(surface, append_to_string, &bytes);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("cannot draw the plot: ") + cairo_status_to_string(status);
    return false;
  }
  if (format == PlotFormat::kSvg) insert_description(bytes, picture);
  return true;
}

bool write_plot(const PlotTarget& target, const PlotPicture& picture, std::string& error) {
  std::string bytes;
  return render_plot(picture, target.format, bytes, error) &&
         replace_file(target.path, bytes, error);
}

}  // namespace korvin
