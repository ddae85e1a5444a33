#include "body_painter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "face_painter.hpp"
#include "rig_geometry.hpp"

namespace pemo::art {

namespace {

constexpr Rgb kInnerEar = hex(0xF5C9BE);
constexpr Rgb kInnerEarLight = hex(0xFBE7DC);
constexpr double kPawRadius = 5.6;

Pt rotate_pt(Pt p, Pt pivot, double degrees) {
  const double a = radians(degrees);
  const double dx = p.x - pivot.x;
  const double dy = p.y - pivot.y;
  return {pivot.x + dx * std::cos(a) - dy * std::sin(a), pivot.y + dx * std::sin(a) + dy * std::cos(a)};
}

// Ear outline in the ear frame (base centre at the origin, tip up); side -1 left, +1 right.
std::vector<Pt> ear_shape(double side, double droop, double scale) {
  std::vector<Pt> pts{{-10.8, 5},   {-10, -9},  {-6.8, -25}, {-2.4, -36.5},
                      {0.6, -38.5}, {4.6, -31}, {9.2, -15},  {10.8, 5}};
  const Pt pivot{0, -17};
  for (auto& pt : pts) {
    pt.x *= side * scale;
    pt.y *= scale;
    if (pt.y < pivot.y * scale) pt = rotate_pt(pt, {0, pivot.y * scale}, side * droop * 85.0);
  }
  return pts;
}

void paint_ear(cairo_t* cr, double side, double angle, double droop) {
  cairo_save(cr);
  cairo_translate(cr, side * 16.0, -22.5);
  cairo_rotate(cr, radians(side * angle));
  smooth_closed_path(cr, ear_shape(side, droop, 1.0));
  fill_shaded(cr, kFurLight, kFurShade, {-side * 8, -36}, {side * 10, 4}, kFurOutline, kOutlineWidth);
  cairo_save(cr);
  cairo_translate(cr, side * 0.6, -1.5);
  std::vector<Pt> inner = ear_shape(side, droop, 0.6);
  for (auto& pt : inner) pt.y -= 4.5;
  smooth_closed_path(cr, inner);
  cairo_restore(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, -30);
  cairo_pattern_add_color_stop_rgb(g, 0.0, kInnerEar.r, kInnerEar.g, kInnerEar.b);
  cairo_pattern_add_color_stop_rgb(g, 1.0, kInnerEarLight.r, kInnerEarLight.g, kInnerEarLight.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // Fur tufts at the ear's base.
  for (int i = 0; i < 3; ++i) {
    const double x = side * (-3.2 + i * 2.6);
    cairo_move_to(cr, x, -4.0);
    cairo_curve_to(cr, x + side * 0.4, -7.0, x + side * 1.2, -10.0, x + side * 2.0, -13.5 + i);
  }
  set_colour(cr, kFurLight);
  cairo_set_line_width(cr, 1.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
}

std::vector<Pt> torso_shape() {
  const std::vector<Pt> right{{11, -70}, {17.5, -62}, {22, -46}, {26, -26}, {25.5, -11}, {19, -2.5}, {8, -0.5}};
  std::vector<Pt> pts{{0, -72}};
  pts.insert(pts.end(), right.begin(), right.end());
  pts.push_back({0, -0.2});
  for (auto it = right.rbegin(); it != right.rend(); ++it) pts.push_back({-it->x, it->y});
  return pts;
}

void paw(cairo_t* cr, Pt at, double toe_angle) {
  ellipse_path(cr, at.x, at.y, kPawRadius, kPawRadius * 0.95);
  fill_shaded(cr, kFurLight, kFurShade, {at.x - 4, at.y - 5}, {at.x + 4, at.y + 5}, kFurOutline, kOutlineWidth);
  cairo_save(cr);
  cairo_translate(cr, at.x, at.y);
  cairo_rotate(cr, toe_angle);
  for (const double dx : {-1.6, 1.6}) {
    cairo_move_to(cr, dx, 5.2);
    cairo_line_to(cr, dx * 0.9, 3.0);
  }
  set_colour(cr, kFurOutline, 0.85);
  cairo_set_line_width(cr, 0.8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
}

Pt quad_point(Pt a, Pt c, Pt b, double t) {
  const double u = 1.0 - t;
  return {u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y};
}

// A limb of some thickness along the curve a-c-b between t0 and t1, tapering from
// `width0` to `width1`: the outline of both sides, closed across the ends.
void ribbon_path(cairo_t* cr, Pt a, Pt c, Pt b, double t0, double t1, double width0, double width1) {
  constexpr int kSteps = 14;
  std::vector<Pt> left;
  std::vector<Pt> right;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = t0 + (t1 - t0) * i / kSteps;
    const Pt q = quad_point(a, c, b, t);
    const double dx = 2 * (1 - t) * (c.x - a.x) + 2 * t * (b.x - c.x);
    const double dy = 2 * (1 - t) * (c.y - a.y) + 2 * t * (b.y - c.y);
    const double len = std::max(1e-6, std::hypot(dx, dy));
    const double half = (width0 + (width1 - width0) * i / kSteps) / 2;
    left.push_back({q.x - dy / len * half, q.y + dx / len * half});
    right.push_back({q.x + dy / len * half, q.y - dx / len * half});
  }
  cairo_move_to(cr, left.front().x, left.front().y);
  for (const Pt& q : left) cairo_line_to(cr, q.x, q.y);
  for (auto it = right.rbegin(); it != right.rend(); ++it) cairo_line_to(cr, it->x, it->y);
  cairo_close_path(cr);
}

}  // namespace

void paint_ears(cairo_t* cr, const Pose& p) {
  paint_ear(cr, -1.0, 13.0 + p.ear_l, p.droop_l);
  paint_ear(cr, 1.0, 13.0 + p.ear_r, p.droop_r);
}

void paint_head(cairo_t* cr) {
  head_path(cr);
  set_head_fur(cr);
  cairo_fill_preserve(cr);
  set_colour(cr, kFurOutline);
  cairo_set_line_width(cr, kOutlineWidth);
  cairo_stroke(cr);
  // Soft fur strokes where the cheek tufts meet the face.
  for (const double side : {-1.0, 1.0}) {
    cairo_move_to(cr, side * 30.4, 13.2);
    cairo_curve_to(cr, side * 28.4, 15.6, side * 27.0, 16.8, side * 25.4, 17.4);
    cairo_move_to(cr, side * 29.4, 20.6);
    cairo_curve_to(cr, side * 27.6, 21.6, side * 25.8, 22.0, side * 24.2, 22.2);
  }
  set_colour(cr, kFurOutline, 0.55);
  cairo_set_line_width(cr, 0.8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void paint_torso(cairo_t* cr, const Pose& p) {
  cairo_save(cr);
  apply_body_frame(cr, p);
  smooth_closed_path(cr, torso_shape());
  fill_shaded(cr, kFurLight, kFurShade, {-18, -66}, {22, -2}, kFurOutline, kOutlineWidth);
  cairo_restore(cr);
}

void paint_feet(cairo_t* cr, const Pose& p) {
  // Short legs from the hips: hidden by the body while she stands, they show when a stroll
  // lifts her or a foot swings.
  const std::array<Pt, 2> feet{Pt{p.foot_lx, p.foot_ly}, Pt{p.foot_rx, p.foot_ry}};
  for (std::size_t i = 0; i < feet.size(); ++i) {
    const Pt hip = body_to_stage(p, {i == 0 ? -8.5 : 8.5, -10.0});
    cairo_move_to(cr, hip.x, hip.y);
    cairo_line_to(cr, feet[i].x, feet[i].y - 2.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    set_colour(cr, kFurOutline);
    cairo_set_line_width(cr, 10.0 + 2 * kOutlineWidth);
    cairo_stroke_preserve(cr);
    set_colour(cr, kFurShade);
    cairo_set_line_width(cr, 10.0);
    cairo_stroke(cr);
  }
  for (const Pt at : feet) {
    ellipse_path(cr, at.x, at.y, 9.2, 5.8);
    fill_shaded(cr, kFurLight, kFurShade, {at.x - 6, at.y - 5}, {at.x + 6, at.y + 5}, kFurOutline, kOutlineWidth);
    for (const double dx : {-2.2, 2.2}) {
      cairo_move_to(cr, at.x + dx, at.y + 5.0);
      cairo_line_to(cr, at.x + dx * 0.9, at.y + 2.6);
    }
    set_colour(cr, kFurOutline, 0.85);
    cairo_set_line_width(cr, 0.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
}

void paint_arm(cairo_t* cr, const Pose& p, bool left, const Skin& skin) {
  const Pt a = shoulder(p, left);
  const Pt b = left ? Pt{p.paw_lx, p.paw_ly} : Pt{p.paw_rx, p.paw_ry};
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len = std::max(1.0, std::hypot(dx, dy));
  // The elbow bows outward, away from the body's centre line, more when the pose asks.
  const double side = left ? -1.0 : 1.0;
  double nx = -dy / len;
  double ny = dx / len;
  if (nx * side < 0) {
    nx = -nx;
    ny = -ny;
  }
  const double bow = std::min(6.0, len * 0.22) + (left ? p.elbow_l : p.elbow_r);
  const Pt c{(a.x + b.x) / 2 + nx * bow, (a.y + b.y) / 2 + ny * bow};
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The furred forearm runs all the way into the paw, so the paw never comes loose however
  // far she reaches; the sleeve and its cuff cover the upper part.
  ribbon_path(cr, a, c, b, 0.55, 1.0, 8.4, 7.4);
  fill_shaded(cr, kFurLight, kFurShade, {a.x, a.y}, {b.x, b.y}, kFurOutline, kOutlineWidth);
  ribbon_path(cr, a, c, b, 0.0, 0.74, 11.0, 9.6);
  fill_shaded(cr, skin.garment, skin.garment_shade, {a.x - 4, a.y - 4}, {b.x + 4, b.y + 4},
              darker(skin.garment_shade, 0.25), kOutlineWidth);
  ribbon_path(cr, a, c, b, 0.62, 0.74, 10.0, 9.6);
  fill_shaded(cr, skin.lining, skin.lining, {a.x, a.y}, {b.x, b.y}, darker(skin.garment_shade, 0.25), kOutlineWidth);
  const double toe = std::atan2(dy, dx) - std::numbers::pi / 2;
  paw(cr, b, toe);
}

}  // namespace pemo::art
