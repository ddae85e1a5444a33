#include "prop_painter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "clip_catalogue.hpp"
#include "rig_geometry.hpp"

namespace pemo::art {

namespace {

constexpr Rgb kCover = hex(0x6F86D6);
constexpr Rgb kCoverShade = hex(0x4B5FAE);
constexpr Rgb kPage = hex(0xFFFBF0);
constexpr Rgb kPageShade = hex(0xEDE3CF);
constexpr Rgb kGoldStar = hex(0xF6C658);
constexpr Rgb kMug = hex(0xF4A98A);
constexpr Rgb kMugShade = hex(0xD98466);
constexpr Rgb kCocoa = hex(0x7A4A32);
constexpr Rgb kLedgeLight = hex(0xF3F5F9);
constexpr Rgb kLedgeShade = hex(0xD8DEE8);
constexpr Rgb kLedgeEdge = hex(0xA7B0C0);

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
  cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double r) {
  for (int i = 0; i < 10; ++i) {
    const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const double rr = i % 2 == 0 ? r : r * 0.45;
    if (i == 0) {
      cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    } else {
      cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
  }
  cairo_close_path(cr);
}

void gold_star(cairo_t* cr, double cx, double cy, double r) {
  star(cr, cx, cy, r);
  fill_shaded(cr, hex(0xFFEFB0), kGoldStar, {cx - r, cy - r}, {cx + r, cy + r}, hex(0xB98A2E), 0.7);
}

void closed_notebook(cairo_t* cr) {
  rounded_rect(cr, -7.4, -10.6, 16.4, 21.2, 2.2);
  set_colour(cr, kPage);
  cairo_fill(cr);
  rounded_rect(cr, -9, -11, 16.4, 21.2, 2.2);
  fill_shaded(cr, kCover, kCoverShade, {-9, -11}, {7, 10}, hex(0x34407A), 0.9);
  cairo_rectangle(cr, -6.2, -11, 1.6, 21.2);
  set_colour(cr, kCoverShade, 0.8);
  cairo_fill(cr);
  gold_star(cr, 0.6, -1.0, 4.6);
  // Ribbon bookmark.
  cairo_move_to(cr, 4.5, 10);
  cairo_line_to(cr, 4.5, 14.5);
  cairo_line_to(cr, 5.6, 13.4);
  cairo_line_to(cr, 6.7, 14.5);
  cairo_line_to(cr, 6.7, 10);
  set_colour(cr, hex(0xE86F6F));
  cairo_fill(cr);
}

void open_notebook(cairo_t* cr, double flip) {
  // Cover peeking out under the pages.
  rounded_rect(cr, -21, -10.5, 42, 20.5, 2.4);
  fill_shaded(cr, kCover, kCoverShade, {-21, -10}, {21, 10}, hex(0x34407A), 0.9);
  for (const double side : {-1.0, 1.0}) {
    cairo_move_to(cr, 0, -8.6);
    cairo_curve_to(cr, side * 6, -10.4, side * 13, -10.4, side * 19.2, -9.0);
    cairo_line_to(cr, side * 19.2, 8.0);
    cairo_curve_to(cr, side * 13, 6.8, side * 6, 6.8, 0, 8.6);
    cairo_close_path(cr);
    fill_shaded(cr, kPage, kPageShade, {side * 2, -9}, {side * 18, 8}, hex(0xC8B79A), 0.7);
    for (int i = 0; i < 4; ++i) {
      const double y = -4.8 + i * 3.4;
      cairo_move_to(cr, side * 3.5, y);
      cairo_line_to(cr, side * (side < 0 ? 16.0 : 11.0 - i), y - 0.4);
    }
    set_colour(cr, hex(0xB9C4E6));
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
  }
  star(cr, 14.2, 3.8, 2.6);
  set_colour(cr, kGoldStar);
  cairo_fill(cr);
  if (flip > 0.02) {
    // A page turning over from right to left.
    const double w = 19.0 * std::cos(flip * std::numbers::pi);
    cairo_move_to(cr, 0, -8.6);
    cairo_curve_to(cr, w * 0.3, -12.0 - 4 * std::sin(flip * std::numbers::pi), w * 0.7, -11.5, w, -9.4);
    cairo_line_to(cr, w, 7.6);
    cairo_curve_to(cr, w * 0.7, 6.0, w * 0.3, 6.0, 0, 8.6);
    cairo_close_path(cr);
    fill_shaded(cr, kPage, kPageShade, {0, -9}, {w, 8}, hex(0xC8B79A), 0.7);
  }
}

void mug(cairo_t* cr, double steam) {
  // Handle on the right.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 8.2, 0.5, 4.6, -std::numbers::pi / 2, std::numbers::pi / 2);
  set_colour(cr, hex(0xA85E45));
  cairo_set_line_width(cr, 4.2);
  cairo_stroke_preserve(cr);
  set_colour(cr, kMug);
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
  rounded_rect(cr, -8.2, -8, 16.4, 17, 3.4);
  fill_shaded(cr, hex(0xFAC3A8), kMugShade, {-8, -8}, {8, 9}, hex(0xA85E45), 0.9);
  ellipse_path(cr, 0, -7.6, 7.4, 1.9);
  set_colour(cr, kCocoa);
  cairo_fill(cr);
  cairo_rectangle(cr, -8.2, 1.8, 16.4, 2.4);
  set_colour(cr, hex(0xFFF3DF), 0.85);
  cairo_fill(cr);
  // Heart on the front.
  cairo_move_to(cr, 0, -0.2);
  cairo_curve_to(cr, -4.2, -3.2, -2.2, -6.4, 0, -4.4);
  cairo_curve_to(cr, 2.2, -6.4, 4.2, -3.2, 0, -0.2);
  set_colour(cr, hex(0xE8686D));
  cairo_fill(cr);
  if (steam > 0.02) {
    for (const double dx : {-2.8, 2.6}) {
      cairo_move_to(cr, dx, -11);
      cairo_curve_to(cr, dx - 2.5, -14, dx + 2.5, -16, dx, -19.5);
    }
    set_colour(cr, hex(0xFFFFFF), 0.75 * steam);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
}

void wand(cairo_t* cr) {
  cairo_move_to(cr, 0, 6);
  cairo_line_to(cr, 0, -20);
  set_colour(cr, hex(0x6B4A3A));
  cairo_set_line_width(cr, 2.8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke_preserve(cr);
  set_colour(cr, hex(0xC99A6B));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  gold_star(cr, 0, -23.5, 6.0);
  ellipse_path(cr, -1.2, -25, 1.1, 1.1);
  set_colour(cr, hex(0xFFFFFF));
  cairo_fill(cr);
}

}  // namespace

void paint_prop(cairo_t* cr, const Pose& p) {
  if (p.prop == Prop::none) return;
  cairo_save(cr);
  cairo_translate(cr, p.prop_x, p.prop_y);
  cairo_rotate(cr, radians(p.prop_angle));
  switch (p.prop) {
    case Prop::notebook:
      closed_notebook(cr);
      break;
    case Prop::open_notebook:
      open_notebook(cr, p.prop_open);
      break;
    case Prop::mug:
      mug(cr, p.prop_open);
      break;
    case Prop::wand:
      wand(cr);
      break;
    case Prop::none:
      break;
  }
  cairo_restore(cr);
}

void paint_pen(cairo_t* cr, const Pose& p) {
  if (!p.pen) return;
  cairo_save(cr);
  cairo_translate(cr, p.paw_rx + p.pen_x, p.paw_ry + p.pen_y);
  cairo_rotate(cr, radians(p.pen_angle));
  cairo_move_to(cr, 0, 5);
  cairo_line_to(cr, 0, -9);
  set_colour(cr, hex(0x4B5FAE));
  cairo_set_line_width(cr, 2.8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke_preserve(cr);
  set_colour(cr, hex(0x9FB3F0));
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  cairo_move_to(cr, -1.2, 5.2);
  cairo_line_to(cr, 0, 8.4);
  cairo_line_to(cr, 1.2, 5.2);
  cairo_close_path(cr);
  set_colour(cr, hex(0xD9A93F));
  cairo_fill(cr);
  star(cr, 0, -10.5, 2.6);
  set_colour(cr, kGoldStar);
  cairo_fill(cr);
  cairo_restore(cr);
}

void paint_sleep_bubble(cairo_t* cr, const Pose& p) {
  if (p.bubble <= 0.02) return;
  cairo_save(cr);
  apply_head_frame(cr, p);
  const double r = 1.5 + 5.5 * p.bubble;
  ellipse_path(cr, 6.5 + r * 0.7, 18.5 - r * 0.2, r, r * 0.94);
  cairo_pattern_t* g = cairo_pattern_create_radial(5.5 + r * 0.4, 17.0 - r * 0.6, 0.3, 6.5 + r * 0.7, 18.5, r);
  cairo_pattern_add_color_stop_rgba(g, 0.0, 1, 1, 1, 0.9);
  cairo_pattern_add_color_stop_rgba(g, 0.5, 0.78, 0.9, 1.0, 0.35);
  cairo_pattern_add_color_stop_rgba(g, 1.0, 0.6, 0.8, 0.98, 0.6);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  set_colour(cr, hex(0x8EC3E6), 0.9);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void paint_rim_ledge(cairo_t* cr, const Pose& p) {
  constexpr double kRight = 136.0;
  constexpr double kLowest = 200.0;  // below this the stage ends and there is nothing to cut
  // Wide enough to take the tail's cut too, where the tail is (above her feet).
  const double left = p.cut_y + 1.0 <= 188.0 ? 22.0 : 30.0;
  constexpr double kDepth = 5.5;  // how much of the box's top face shows above the cut
  // Fades in as the cut rises from the bottom of the stage onto the rim.
  const double shown = std::clamp((kStageHeight - p.cut_y) / 24.0, 0.0, 1.0);
  if (shown <= 0.0 || p.cut_y > kLowest) return;
  const double top = p.cut_y - kDepth;
  cairo_save(cr);
  rounded_rect(cr, left, top, kRight - left, kDepth + 2.0, 2.2);
  cairo_clip(cr);
  cairo_rectangle(cr, left, top, kRight - left, kDepth + 1.0);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, p.cut_y + 1.0);
  cairo_pattern_add_color_stop_rgba(g, 0.0, kLedgeLight.r, kLedgeLight.g, kLedgeLight.b, shown);
  cairo_pattern_add_color_stop_rgba(g, 1.0, kLedgeShade.r, kLedgeShade.g, kLedgeShade.b, shown);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
  // The box's front edge: the top line and the rounded ends, not the bottom (it goes on).
  cairo_move_to(cr, left, p.cut_y + 1.0);
  cairo_line_to(cr, left, top + 2.2);
  cairo_arc(cr, left + 2.2, top + 2.2, 2.2, std::numbers::pi, 1.5 * std::numbers::pi);
  cairo_line_to(cr, kRight - 2.2, top);
  cairo_arc(cr, kRight - 2.2, top + 2.2, 2.2, 1.5 * std::numbers::pi, 2.0 * std::numbers::pi);
  cairo_line_to(cr, kRight, p.cut_y + 1.0);
  set_colour(cr, kLedgeEdge, shown);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

}  // namespace pemo::art
