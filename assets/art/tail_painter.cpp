#include "tail_painter.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include "rig_geometry.hpp"

namespace pemo::art {

namespace {

constexpr Rgb kTip = hex(0xF1DDBA);
constexpr Rgb kTipShade = hex(0xE2C79C);
constexpr int kSamples = 26;

struct Spine {
  Pt p0, p1, p2, p3;
};

Pt bezier(const Spine& s, double t) {
  const double u = 1 - t;
  return {u * u * u * s.p0.x + 3 * u * u * t * s.p1.x + 3 * u * t * t * s.p2.x + t * t * t * s.p3.x,
          u * u * u * s.p0.y + 3 * u * u * t * s.p1.y + 3 * u * t * t * s.p2.y + t * t * t * s.p3.y};
}

// The spine in the tail frame (base at the origin): out to the left, then up. Curl bends
// the upper half back over the body (positive) or further out (negative).
Spine spine_of(const Pose& p) {
  const double c = p.tail_curl;
  const double l = p.tail_len;
  return {{0, 0}, {-28 * l, 3 * l}, {(-45 + 8 * c) * l, (-30 - 6 * c) * l}, {(-28 + 30 * c) * l, (-74 + 8 * c) * l}};
}

// Narrow where it leaves the body, fullest past the middle, a round tip.
double half_width(double t) {
  const double body = std::pow(std::sin(std::numbers::pi * (0.06 + 0.94 * t)), 0.5);
  return 2.5 + 12.5 * body * (0.75 + 0.25 * t);
}

std::vector<Pt> outline(const Spine& s) {
  std::vector<Pt> left;
  std::vector<Pt> right;
  for (int i = 0; i <= kSamples; ++i) {
    const double t = static_cast<double>(i) / kSamples;
    const Pt c = bezier(s, t);
    const Pt d = bezier(s, std::min(1.0, t + 0.01));
    const Pt e = bezier(s, std::max(0.0, t - 0.01));
    const double tx = d.x - e.x;
    const double ty = d.y - e.y;
    const double n = std::max(1e-6, std::hypot(tx, ty));
    const double nx = -ty / n;
    const double ny = tx / n;
    // Fluffy scallops on both edges, stronger towards the tip.
    const double fluff = 1.0 + 0.08 * std::sin(t * 41.0) * std::min(1.0, t * 2.0);
    const double w = half_width(t);
    left.push_back({c.x + nx * w * fluff, c.y + ny * w * fluff});
    right.push_back({c.x - nx * w, c.y - ny * w});
  }
  std::vector<Pt> pts = left;
  pts.push_back(bezier(s, 1.0));
  for (auto it = right.rbegin(); it != right.rend(); ++it) pts.push_back(*it);
  return pts;
}

}  // namespace

void paint_tail(cairo_t* cr, const Pose& p) {
  const Pt base = tail_base(p);
  const Spine s = spine_of(p);
  cairo_save(cr);
  cairo_translate(cr, base.x, base.y);
  cairo_rotate(cr, radians(p.tail_angle + p.lean));
  const std::vector<Pt> pts = outline(s);
  smooth_closed_path(cr, pts);
  const Pt tip = bezier(s, 1.0);
  const Pt mid = bezier(s, 0.62);
  cairo_pattern_t* g = cairo_pattern_create_linear(mid.x, mid.y, tip.x, tip.y);
  cairo_pattern_add_color_stop_rgb(g, 0.0, kFurLight.r, kFurLight.g, kFurLight.b);
  cairo_pattern_add_color_stop_rgb(g, 0.35, kFur.r, kFur.g, kFur.b);
  cairo_pattern_add_color_stop_rgb(g, 0.62, kTip.r, kTip.g, kTip.b);
  cairo_pattern_add_color_stop_rgb(g, 1.0, kTipShade.r, kTipShade.g, kTipShade.b);
  cairo_pattern_set_extend(g, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  // Shade the side away from the light so the plume reads as round.
  cairo_save(cr);
  cairo_clip_preserve(cr);
  cairo_new_path(cr);
  std::vector<Pt> shade_side(pts.begin() + kSamples + 2, pts.end());
  smooth_open_path(cr, shade_side);
  set_colour(cr, kFurShade, 0.6);
  cairo_set_line_width(cr, 8.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  // A few fur strands.
  for (const double off : {-5.0, 2.0}) {
    std::vector<Pt> strand;
    for (int i = 6; i <= 16; ++i) {
      const double t = static_cast<double>(i) / kSamples;
      const Pt c = bezier(s, t);
      strand.push_back({c.x + off, c.y - off * 0.4});
    }
    smooth_open_path(cr, strand);
  }
  set_colour(cr, kFurOutline, 0.25);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
  cairo_restore(cr);
  smooth_closed_path(cr, pts);
  set_colour(cr, kFurOutline);
  cairo_set_line_width(cr, kOutlineWidth);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace pemo::art
