#include "face_painter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "rig_geometry.hpp"

namespace pemo::art {

namespace {

constexpr double kEyeX = 13.8;
constexpr double kEyeY = 12.0;
constexpr double kEyeRx = 5.0;
constexpr double kEyeRy = 6.3;
constexpr Rgb kIrisLow = hex(0x5B4A8A);
constexpr Rgb kGold = hex(0xFFE7A3);
constexpr Rgb kBlush = hex(0xF6B7B0);
constexpr Rgb kMouthIn = hex(0xB9545C);
constexpr Rgb kTongue = hex(0xF39AA0);
constexpr Rgb kSweat = hex(0xA9D8F5);

void ink_stroke(cairo_t* cr, double width) {
  set_colour(cr, kInk);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void open_eye(cairo_t* cr, double cx, double cy, double open, bool sparkle) {
  const double top = cy - kEyeRy + (1.0 - open) * 2.0 * kEyeRy * 0.92;
  cairo_save(cr);
  cairo_rectangle(cr, cx - 8, top, 16, 16);
  cairo_clip(cr);
  ellipse_path(cr, cx, cy, kEyeRx, kEyeRy);
  cairo_pattern_t* g = cairo_pattern_create_linear(cx, cy - kEyeRy, cx, cy + kEyeRy);
  cairo_pattern_add_color_stop_rgb(g, 0.0, kInk.r, kInk.g, kInk.b);
  cairo_pattern_add_color_stop_rgb(g, 0.55, kInk.r, kInk.g, kInk.b);
  cairo_pattern_add_color_stop_rgb(g, 1.0, kIrisLow.r, kIrisLow.g, kIrisLow.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  const double big = sparkle ? 2.4 : 1.95;
  ellipse_path(cr, cx - 1.5, cy - 2.4, big, big * 1.08);
  set_colour(cr, hex(0xFFFFFF));
  cairo_fill(cr);
  ellipse_path(cr, cx + 1.7, cy + 2.6, 1.0, 1.0);
  set_colour(cr, kGold);
  cairo_fill(cr);
  if (sparkle) {
    ellipse_path(cr, cx + 2.2, cy - 3.0, 0.8, 0.8);
    set_colour(cr, hex(0xFFFFFF));
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // Upper lash line, with a small flick at the outer corner.
  const double side = cx < 0 ? -1.0 : 1.0;
  const double lash_y = std::max(top, cy - kEyeRy);
  const double lift = open > 0.9 ? 0.0 : 0.6;
  cairo_move_to(cr, cx - side * 4.2, lash_y + 1.5 + lift);
  cairo_curve_to(cr, cx - side * 2.2, lash_y - 0.2 + lift, cx + side * 2.2, lash_y - 0.2 + lift, cx + side * 5.0,
                 lash_y + 1.8 + lift);
  ink_stroke(cr, 1.2);
}

void arc_eye(cairo_t* cr, double cx, double cy, double bow) {
  cairo_move_to(cr, cx - 4.6, cy + 1.0);
  cairo_curve_to(cr, cx - 2.0, cy + 1.0 - bow, cx + 2.0, cy + 1.0 - bow, cx + 4.6, cy + 1.0);
  ink_stroke(cr, 1.35);
}

void swirl_eye(cairo_t* cr, double cx, double cy) {
  std::vector<Pt> pts;
  for (int i = 0; i <= 22; ++i) {
    const double a = i * 0.55;
    const double r = 0.35 + i * 0.21;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a) * 1.1});
  }
  smooth_open_path(cr, pts);
  ink_stroke(cr, 1.05);
}

void eyes(cairo_t* cr, const FaceParams& f) {
  const double lx = std::clamp(f.look_x, -1.0, 1.0) * 1.5;
  const double ly = std::clamp(f.look_y, -1.0, 1.0) * 1.1;
  for (const double side : {-1.0, 1.0}) {
    const double cx = side * kEyeX + lx;
    const double cy = kEyeY + ly;
    switch (f.eyes) {
      case EyeStyle::open:
      case EyeStyle::sparkle:
        if (f.eye_open < 0.14) {
          arc_eye(cr, cx, cy + 1.5, -1.6);
        } else {
          open_eye(cr, cx, cy, f.eye_open, f.eyes == EyeStyle::sparkle);
        }
        break;
      case EyeStyle::happy:
        arc_eye(cr, cx, cy + 0.5, 3.6);
        break;
      case EyeStyle::asleep:
        arc_eye(cr, cx, cy + 1.5, -2.2);
        break;
      case EyeStyle::swirl:
        swirl_eye(cr, cx, cy);
        break;
      case EyeStyle::wink:
        if (side < 0) {
          open_eye(cr, cx, cy, std::max(0.3, f.eye_open), false);
        } else {
          arc_eye(cr, cx, cy + 0.5, 3.4);
        }
        break;
    }
  }
}

void brows(cairo_t* cr, BrowStyle style) {
  if (style == BrowStyle::none) return;
  for (const double side : {-1.0, 1.0}) {
    double inner = 3.3;
    double outer = 3.3;
    if (style == BrowStyle::worried) {
      inner = 1.6;
      outer = 3.9;
    } else if (style == BrowStyle::determined) {
      inner = 4.2;
      outer = 2.0;
    } else {
      inner = 1.2;
      outer = 1.2;
    }
    cairo_move_to(cr, side * 10.2, inner);
    cairo_line_to(cr, side * 16.4, outer);
    set_colour(cr, darker(kFurOutline, 0.35));
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
}

void nose(cairo_t* cr) {
  cairo_move_to(cr, -0.9, 16.0);
  cairo_curve_to(cr, 0.6, 15.6, 2.4, 15.6, 3.0, 16.1);
  cairo_curve_to(cr, 2.6, 17.3, 1.6, 17.9, 1.05, 17.9);
  cairo_curve_to(cr, 0.4, 17.9, -0.6, 17.2, -0.9, 16.0);
  set_colour(cr, hex(0x4A3A44));
  cairo_fill(cr);
}

void mouth(cairo_t* cr, MouthStyle style, double open) {
  constexpr double mx = 1.05;
  constexpr double my = 20.2;
  switch (style) {
    case MouthStyle::cat:
    case MouthStyle::tongue:
      if (style == MouthStyle::tongue) {
        ellipse_path(cr, mx + 1.6, my + 2.6, 1.7, 1.9);
        set_colour(cr, kTongue);
        cairo_fill(cr);
      }
      cairo_move_to(cr, mx - 3.6, my + 0.3);
      cairo_curve_to(cr, mx - 3.0, my + 2.2, mx - 0.4, my + 2.2, mx, my + 0.4);
      cairo_curve_to(cr, mx + 0.4, my + 2.2, mx + 3.0, my + 2.2, mx + 3.6, my + 0.3);
      ink_stroke(cr, 0.95);
      break;
    case MouthStyle::smile:
      cairo_move_to(cr, mx - 3.4, my + 0.2);
      cairo_curve_to(cr, mx - 1.6, my + 2.8, mx + 1.6, my + 2.8, mx + 3.4, my + 0.2);
      ink_stroke(cr, 0.95);
      break;
    case MouthStyle::open:
    case MouthStyle::sip: {
      const double r = style == MouthStyle::sip ? 1.2 : 1.6 + 1.0 * open;
      ellipse_path(cr, mx, my + 1.6 + r * 0.5, r, r * (0.9 + 0.5 * open));
      set_colour(cr, kMouthIn);
      cairo_fill_preserve(cr);
      ink_stroke(cr, 0.8);
      break;
    }
    case MouthStyle::grin: {
      const double depth = 3.2 + 2.0 * open;
      const auto outline = [&] {
        cairo_move_to(cr, mx - 4.2, my + 0.3);
        cairo_curve_to(cr, mx - 3.0, my + depth + 1.2, mx + 3.0, my + depth + 1.2, mx + 4.2, my + 0.3);
        cairo_close_path(cr);
      };
      outline();
      set_colour(cr, kMouthIn);
      cairo_save(cr);
      cairo_fill_preserve(cr);
      cairo_clip(cr);
      ellipse_path(cr, mx, my + depth + 0.6, 2.8, 1.9);
      set_colour(cr, kTongue);
      cairo_fill(cr);
      cairo_restore(cr);
      outline();
      ink_stroke(cr, 0.9);
      break;
    }
    case MouthStyle::flat:
      cairo_move_to(cr, mx - 2.4, my + 1.2);
      cairo_line_to(cr, mx + 2.4, my + 1.0);
      ink_stroke(cr, 0.95);
      break;
    case MouthStyle::wavy:
      cairo_move_to(cr, mx - 4.0, my + 1.8);
      cairo_curve_to(cr, mx - 3.0, my + 0.4, mx - 1.8, my + 0.4, mx - 1.2, my + 1.4);
      cairo_curve_to(cr, mx - 0.4, my + 2.6, mx + 0.6, my + 2.6, mx + 1.3, my + 1.4);
      cairo_curve_to(cr, mx + 2.0, my + 0.4, mx + 3.2, my + 0.4, mx + 4.0, my + 1.8);
      ink_stroke(cr, 0.9);
      break;
  }
}

void blush(cairo_t* cr, double amount) {
  if (amount <= 0.01) return;
  for (const double side : {-1.0, 1.0}) {
    const double cx = side * 18.6;
    cairo_save(cr);
    cairo_translate(cr, cx, 19.0);
    cairo_scale(cr, 1.0, 2.6 / 4.6);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 4.6, 0, 2 * std::numbers::pi);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0.5, 0, 0, 4.6);
    cairo_pattern_add_color_stop_rgba(g, 0.0, kBlush.r, kBlush.g, kBlush.b, 0.75 * amount);
    cairo_pattern_add_color_stop_rgba(g, 1.0, kBlush.r, kBlush.g, kBlush.b, 0.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    if (amount > 0.75) {
      for (int i = 0; i < 3; ++i) {
        const double x = cx - 2.6 + i * 2.2;
        cairo_move_to(cr, x + 0.9, 17.6);
        cairo_line_to(cr, x - 0.3, 20.2);
      }
      set_colour(cr, hex(0xE98F8A), 0.7 * (amount - 0.5));
      cairo_set_line_width(cr, 0.7);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
    }
  }
}

void sweat(cairo_t* cr, double amount) {
  if (amount <= 0.01) return;
  cairo_move_to(cr, 22.0, 1.0);
  cairo_curve_to(cr, 23.6, 3.4, 24.6, 4.6, 24.6, 5.8);
  cairo_curve_to(cr, 24.6, 7.4, 23.4, 8.2, 22.0, 8.2);
  cairo_curve_to(cr, 20.6, 8.2, 19.4, 7.4, 19.4, 5.8);
  cairo_curve_to(cr, 19.4, 4.6, 20.4, 3.4, 22.0, 1.0);
  set_colour(cr, kSweat, 0.9 * amount);
  cairo_fill_preserve(cr);
  set_colour(cr, hex(0x6FA9CF), amount);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
}

}  // namespace

FaceParams face_of(const Pose& p) {
  return {p.eyes, p.eye_open, p.look_x, p.look_y, p.mouth, p.mouth_open, p.blush, p.sweat, p.brows};
}

FaceParams mood_face(std::size_t mood) {
  switch (mood) {
    case 0:  // calm
      return {EyeStyle::open, 0.92, 0.0, 0.0, MouthStyle::cat, 0.0, 0.5, 0.0, BrowStyle::none};
    case 1:  // curious
      return {EyeStyle::sparkle, 1.0, 0.3, -0.5, MouthStyle::open, 0.1, 0.35, 0.0, BrowStyle::raised};
    case 2:  // playful
      return {EyeStyle::wink, 1.0, 0.0, 0.0, MouthStyle::tongue, 0.0, 0.8, 0.0, BrowStyle::none};
    case 3:  // focused
      return {EyeStyle::open, 0.7, 0.0, 0.3, MouthStyle::flat, 0.0, 0.25, 0.0, BrowStyle::determined};
    case 4:  // caring
      return {EyeStyle::happy, 1.0, 0.0, 0.0, MouthStyle::smile, 0.0, 0.95, 0.0, BrowStyle::none};
    default:  // sleepy
      return {EyeStyle::open, 0.32, 0.0, 0.2, MouthStyle::open, 0.0, 0.4, 0.0, BrowStyle::none};
  }
}

void head_path(cairo_t* cr) {
  static const std::vector<Pt> kOutline = [] {
    const std::vector<Pt> right{{0, -31},     {13, -30.2},  {23.5, -25},  {29.6, -14},  {31.4, -1}, {31, 9},
                                {35.2, 14.6}, {30.6, 17.4}, {33.2, 22.4}, {26.6, 23.8}, {18, 27.6}, {8, 29.6}};
    std::vector<Pt> pts = right;
    pts.push_back({0, 30});
    for (auto it = right.rbegin(); it != right.rend() - 1; ++it) pts.push_back({-it->x, it->y});
    return pts;
  }();
  smooth_closed_path(cr, kOutline);
}

void set_head_fur(cairo_t* cr) {
  cairo_pattern_t* g = cairo_pattern_create_radial(-9, -13, 2, -4, -4, 44);
  cairo_pattern_add_color_stop_rgb(g, 0.0, kFurLight.r, kFurLight.g, kFurLight.b);
  cairo_pattern_add_color_stop_rgb(g, 0.55, kFur.r, kFur.g, kFur.b);
  cairo_pattern_add_color_stop_rgb(g, 1.0, kFurShade.r, kFurShade.g, kFurShade.b);
  cairo_set_source(cr, g);
  cairo_pattern_destroy(g);
}

void paint_face(cairo_t* cr, const FaceParams& f) {
  blush(cr, f.blush);
  brows(cr, f.brows);
  eyes(cr, f);
  nose(cr);
  mouth(cr, f.mouth, f.mouth_open);
  sweat(cr, f.sweat);
}

void paint_face_patch(cairo_t* cr) {
  cairo_save(cr);
  cairo_rectangle(cr, kTileLeft, kTileTop, kTileWidth, kTileHeight);
  cairo_clip(cr);
  cairo_save(cr);
  cairo_translate(cr, 0, 6);
  cairo_scale(cr, 0.88, 0.92);
  cairo_translate(cr, 0, -6);
  head_path(cr);
  cairo_restore(cr);
  set_head_fur(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace pemo::art
