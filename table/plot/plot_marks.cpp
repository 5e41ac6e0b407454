#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_set>

#include "table/plot/plot_draw.h"
#include "table/plot/plot_text.h"

namespace korvin::detail {
namespace {

std::uint64_t cell_key(double x, double y, std::uint64_t style) {
  return (style << 48) ^ (static_cast<std::uint64_t>(std::lround(x) & 0xFFFFFF) << 24) ^
         static_cast<std::uint64_t>(std::lround(y) & 0xFFFFFF);
}

}  // namespace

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
      paint_marks(cr, filled, p.colour(kind.first), filled ? alpha : 1, 1.3);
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
    paint_marks(cr, filled, p.colour(colour), 0.2 + 0.8 * level / kLevels, 1);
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

}  // namespace korvin::detail
