#include <algorithm>
#include <cmath>

#include "table/plot/plot_draw.h"

namespace korvin::detail {
namespace {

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

}  // namespace

std::vector<Tick> choose_x_ticks(cairo_t* cr, PlotAxis axis, const PlotFrame& f, double lo,
                                 double hi) {
  return axis == PlotAxis::kReynolds ? reynolds_ticks(cr, f, lo, hi)
                                     : linear_x_ticks(cr, f, lo, hi);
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

}  // namespace korvin::detail
