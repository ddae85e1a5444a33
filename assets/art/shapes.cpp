#include "shapes.hpp"

#include <cmath>
#include <numbers>

namespace pemo::art {

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb darker(Rgb c, double amount) { return mix(c, Rgb{c.r * 0.35, c.g * 0.3, c.b * 0.4}, amount); }

void set_colour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void ellipse_path(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_close_path(cr);
  cairo_restore(cr);
}

namespace {

void catmull_segment(cairo_t* cr, Pt p0, Pt p1, Pt p2, Pt p3) {
  const Pt c1{p1.x + (p2.x - p0.x) / 6.0, p1.y + (p2.y - p0.y) / 6.0};
  const Pt c2{p2.x - (p3.x - p1.x) / 6.0, p2.y - (p3.y - p1.y) / 6.0};
  cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p2.x, p2.y);
}

}  // namespace

void smooth_closed_path(cairo_t* cr, const std::vector<Pt>& pts) {
  const std::size_t n = pts.size();
  if (n < 3) return;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (std::size_t i = 0; i < n; ++i) {
    catmull_segment(cr, pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]);
  }
  cairo_close_path(cr);
}

void smooth_open_path(cairo_t* cr, const std::vector<Pt>& pts) {
  const std::size_t n = pts.size();
  if (n < 2) return;
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Pt p0 = i == 0 ? pts[0] : pts[i - 1];
    const Pt p3 = i + 2 < n ? pts[i + 2] : pts[n - 1];
    catmull_segment(cr, p0, pts[i], pts[i + 1], p3);
  }
}

void fill_shaded(cairo_t* cr, Rgb light, Rgb shade, Pt from, Pt to, Rgb outline, double w) {
  cairo_pattern_t* g = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
  cairo_pattern_add_color_stop_rgb(g, 0.0, light.r, light.g, light.b);
  cairo_pattern_add_color_stop_rgb(g, 0.55, mix(light, shade, 0.35).r, mix(light, shade, 0.35).g,
                                   mix(light, shade, 0.35).b);
  cairo_pattern_add_color_stop_rgb(g, 1.0, shade.r, shade.g, shade.b);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  set_colour(cr, outline);
  cairo_set_line_width(cr, w);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void rotate_about(cairo_t* cr, double x, double y, double degrees) {
  cairo_translate(cr, x, y);
  cairo_rotate(cr, radians(degrees));
  cairo_translate(cr, -x, -y);
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

void star_path(cairo_t* cr, double cx, double cy, double r, double inner) {
  for (int i = 0; i < 10; ++i) {
    const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const double rr = i % 2 == 0 ? r : r * inner;
    if (i == 0) {
      cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    } else {
      cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
  }
  cairo_close_path(cr);
}

}  // namespace pemo::art
