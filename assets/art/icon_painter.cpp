#include "icon_painter.hpp"

#include <algorithm>
#include <numbers>

#include "body_painter.hpp"
#include "costume_painter.hpp"
#include "face_painter.hpp"
#include "rig_geometry.hpp"
#include "skin.hpp"

namespace pemo::art {

namespace {

// The head frame's extent with both ears up: ear tips at -61, chin at +26, ears' outer edges at
// about +-40.
constexpr double kHeadTop = -61.0;
constexpr double kHeadBottom = 26.0;
// Where the head sits in the unit square, and the badge's corner radius.
constexpr double kHeadTopAt = 0.07;
constexpr double kHeadSpan = 0.70;
constexpr double kCorner = 0.24;

const Skin& classic() { return skins()[static_cast<std::size_t>(SkinId::classic)]; }

void rounded_square_path(cairo_t* cr, double x, double y, double side, double radius) {
  const double r = radius;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + side - r, y + r, r, -std::numbers::pi / 2, 0);
  cairo_arc(cr, x + side - r, y + side - r, r, 0, std::numbers::pi / 2);
  cairo_arc(cr, x + r, y + side - r, r, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 1.5 * std::numbers::pi);
  cairo_close_path(cr);
}

// The badge: the cape's navy, lit from the upper left, with the brooch's gold as its rim so it
// stands out on light and dark panels alike. In a unit square.
void paint_badge(cairo_t* cr, double pixel) {
  const Skin& skin = classic();
  const double rim = std::max(0.035, 1.0 * pixel);
  rounded_square_path(cr, rim / 2, rim / 2, 1.0 - rim, kCorner);
  cairo_pattern_t* g = cairo_pattern_create_linear(0.1, 0.0, 0.9, 1.0);
  const Rgb light = mix(skin.garment, hex(0x5A6699), 0.55);
  cairo_pattern_add_color_stop_rgb(g, 0.0, light.r, light.g, light.b);
  cairo_pattern_add_color_stop_rgb(g, 1.0, skin.garment_shade.r, skin.garment_shade.g, skin.garment_shade.b);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  set_colour(cr, skin.trim);
  cairo_set_line_width(cr, rim);
  cairo_stroke(cr);
}

// Her cape's shoulders, the cream collar and the gold star brooch, peeking in below the chin.
void paint_collar(cairo_t* cr) {
  const Skin& skin = classic();
  cairo_move_to(cr, -62, 70);
  cairo_line_to(cr, -54, 40);
  cairo_curve_to(cr, -46, 28, -20, 24, 0, 24);
  cairo_curve_to(cr, 20, 24, 46, 28, 54, 40);
  cairo_line_to(cr, 62, 70);
  cairo_close_path(cr);
  fill_shaded(cr, mix(skin.motif, hex(0xFFFFFF), 0.15), skin.garment, {-40, 24}, {40, 70}, darker(skin.garment, 0.4),
              1.5);
  for (const double side : {-1.0, 1.0}) {
    cairo_move_to(cr, 0, 27);
    cairo_curve_to(cr, side * 14, 24, side * 30, 26, side * 36, 33);
    cairo_curve_to(cr, side * 30, 42, side * 14, 44, 0, 37);
    cairo_close_path(cr);
    fill_shaded(cr, skin.lining, mix(skin.lining, kFurShade, 0.8), {-side * 10, 24}, {side * 30, 44},
                darker(skin.lining, 0.35), 1.2);
  }
  star_path(cr, 0, 35, 7.0, 0.45);
  fill_shaded(cr, hex(0xFFE9A0), skin.trim, {-5, 29}, {5, 41}, darker(skin.trim, 0.5), 1.0);
}

void paint_head_group(cairo_t* cr) {
  paint_ears(cr, Pose{});
  paint_head(cr);
  paint_face(cr, FaceParams{});
  paint_bow(cr, classic());
}

// Into the head frame: the ears' tips just inside the badge's top, the chin leaving room below
// for the collar.
void to_head_frame(cairo_t* cr) {
  const double scale = kHeadSpan / (kHeadBottom - kHeadTop);
  cairo_translate(cr, 0.5, kHeadTopAt - kHeadTop * scale);
  cairo_scale(cr, scale, scale);
}

}  // namespace

Raster paint_icon(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size, size);
  paint_badge(cr, 1.0 / size);
  cairo_save(cr);
  rounded_square_path(cr, 0, 0, 1, kCorner);
  cairo_clip(cr);
  to_head_frame(cr);
  paint_collar(cr);
  paint_head_group(cr);
  cairo_restore(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  Raster raster = to_raster(surface);
  cairo_surface_destroy(surface);
  return raster;
}

}  // namespace pemo::art
