#include "rig_geometry.hpp"

#include <cmath>

namespace pemo::art {

namespace {

constexpr Pt kShoulderLeft{-13.5, -61.0};
constexpr Pt kShoulderRight{13.5, -61.0};
constexpr Pt kTailBase{-15.0, -13.0};

}  // namespace

void apply_body_frame(cairo_t* cr, const Pose& p) {
  cairo_translate(cr, p.body_x, p.base_y);
  cairo_rotate(cr, radians(p.lean));
  cairo_scale(cr, 1.0 + p.squash, 1.0 - p.squash);
}

Pt body_to_stage(const Pose& p, Pt local) {
  const double sx = local.x * (1.0 + p.squash);
  const double sy = local.y * (1.0 - p.squash);
  const double a = radians(p.lean);
  return {p.body_x + sx * std::cos(a) - sy * std::sin(a), p.base_y + sx * std::sin(a) + sy * std::cos(a)};
}

void apply_head_frame(cairo_t* cr, const Pose& p) {
  cairo_translate(cr, p.head_x, p.head_y);
  cairo_rotate(cr, radians(p.head_angle));
}

Pt shoulder(const Pose& p, bool left) { return body_to_stage(p, left ? kShoulderLeft : kShoulderRight); }

Pt tail_base(const Pose& p) { return body_to_stage(p, kTailBase); }

}  // namespace pemo::art
