/*
 * Wraps a cairo context in small helpers for colour, text, tick labels and marks. Text is measured
 * and shown in the font currently set, so set_font comes first. The path functions add outlines
 * without painting; paint_marks then paints everything gathered so far, which lets marks of one
 * style share a single call.
 */
#include "table/plot/plot_draw.h"

#include <cmath>

namespace korvin::detail {

constexpr const char* kFont = "DejaVu Sans";

void set_colour(cairo_t* cr, PlotColour c, double alpha) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void set_font(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

double text_width(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // The advance, not the inked width, so that spaces count and following text lines up.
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

// Expects the font at text_size for the base. The scale and the gap of 1 must match show_label, or
// labels would be misplaced.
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

void show_label(cairo_t* cr, const TickLabel& label, double x, double y) {
  show_text(cr, label.base, x, y);
  if (label.exponent.empty()) return;
  double base_width = text_width(cr, label.base);
  cairo_save(cr);
  cairo_set_font_size(cr, kPlotLayout.text_size * kExponentScale);
  show_text(cr, label.exponent, x + base_width + 1, y - kPlotLayout.text_size * 0.45);
  cairo_restore(cr);
}

void marker_path(cairo_t* cr, Shape shape, double cx, double cy, double r) {
  // Rounds corner offsets to quarters: a square of r = 3 has h = 2.55, drawn as 2.5. The circle
  // keeps its exact radius.
  auto q = [](double v) { return std::round(v * 4) / 4; };
  auto to = [&](double dx, double dy, bool first) {
    (first ? cairo_move_to : cairo_line_to)(cr, cx + q(dx), cy + q(dy));
  };
  switch (shape) {
    case Shape::kCircle:
      // Without a new sub-path, the arc would be joined by a line to the path's current point.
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

// With direction -1 and edge 100 the tip is at y = 99 and the base at 106, so the body lies inside
// the panel.
void edge_mark_path(cairo_t* cr, double x, double edge, double direction) {
  cairo_move_to(cr, x, edge + direction);
  cairo_line_to(cr, x + 4, edge - 6 * direction);
  cairo_line_to(cr, x - 4, edge - 6 * direction);
  cairo_close_path(cr);
}

// Overlapping marks in one path are painted as one area, so a translucent colour does not darken
// where they meet. Both branches clear the path for the next batch.
void paint_marks(cairo_t* cr, bool filled, PlotColour colour, double alpha, double line_width) {
  set_colour(cr, colour, alpha);
  if (filled) {
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, line_width);
    cairo_stroke(cr);
  }
}

}  // namespace korvin::detail
