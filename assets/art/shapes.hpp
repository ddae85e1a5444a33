// Small drawing helpers over cairo: colours, ellipses, smooth closed outlines and the
// house style of a filled shape (soft gradient, thin darker outline of the local colour).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace pemo::art {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

struct Pt {
  double x = 0, y = 0;
};

[[nodiscard]] constexpr Rgb hex(std::uint32_t v) {
  return {static_cast<double>((v >> 16) & 0xFF) / 255.0, static_cast<double>((v >> 8) & 0xFF) / 255.0,
          static_cast<double>(v & 0xFF) / 255.0};
}
[[nodiscard]] Rgb mix(Rgb a, Rgb b, double t);
[[nodiscard]] Rgb darker(Rgb c, double amount);  // towards a deep ink of the same hue

void set_colour(cairo_t* cr, Rgb c, double alpha = 1.0);
void ellipse_path(cairo_t* cr, double cx, double cy, double rx, double ry);
// A closed curve through the points (Catmull-Rom turned into cubic Beziers).
void smooth_closed_path(cairo_t* cr, const std::vector<Pt>& pts);
// An open curve through the points.
void smooth_open_path(cairo_t* cr, const std::vector<Pt>& pts);

// Fills the current path with a light-from-upper-left gradient between light and shade
// over the box (x0, y0)-(x1, y1), then strokes it with outline at width w.
void fill_shaded(cairo_t* cr, Rgb light, Rgb shade, Pt from, Pt to, Rgb outline, double w);

// A five-pointed star, point up; `inner` is the inner radius as a share of `r`.
void star_path(cairo_t* cr, double cx, double cy, double r, double inner);

// Rotation about a point, in degrees (clockwise on screen, as y points down).
void rotate_about(cairo_t* cr, double x, double y, double degrees);

[[nodiscard]] double radians(double degrees);

}  // namespace pemo::art
