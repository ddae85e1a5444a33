#include "perch/rim_geometry.hpp"

#include <algorithm>

namespace pemo::perch {

namespace {

constexpr double kNarrowBox = 120.0;
constexpr double kWideBox = 280.0;
constexpr double kRoomAbove = 142.0;
constexpr double kSideRoom = 108.0;
// The pet's window top sits this far above a box it perches on (its feet reach the box's top).
constexpr double kSitHeight = 180.0;

// std::clamp with lo > hi is undefined; every range here comes from data.
double clamp_guarded(double v, double lo, double hi) { return std::clamp(v, lo, std::max(lo, hi)); }

}  // namespace

RimSpan rim_span(const sensing::InputBox& box) {
  const double w = std::max(box.right - box.left, 1.0);
  if (w <= kNarrowBox) {
    const double centre = box.left + w / 2.0;
    return {centre, centre};
  }
  const bool wide = w >= kWideBox;
  const double inset_left = wide ? 48.0 : 44.0;
  const double inset_right = wide ? 56.0 : 48.0;
  const double lo = box.left + inset_left;
  return {lo, std::max(box.right - inset_right, lo)};
}

double rim_x_at(const RimSpan& span, double ratio) {
  const double r = clamp_guarded(ratio, 0.0, 1.0);
  return clamp_guarded(span.lo + r * (span.hi - span.lo), span.lo, span.hi);
}

RimPlace place_on_rim(const RimSpan& span, double centre_x) {
  const double nx = clamp_guarded(centre_x, span.lo, span.hi);
  const double ratio = clamp_guarded((nx - span.lo) / std::max(span.hi - span.lo, 1.0), 0.0, 1.0);
  return {nx, ratio};
}

std::optional<RimSide> choose_rim_side(const RimSideInput& in) {
  if (in.top - 2.0 - in.work_top >= kRoomAbove) {
    return RimSide{in.rim_x - sensing::kPetCentreOffset, in.top - kSitHeight, sensing::kSourceInputBox};
  }
  const double side_y = std::max(in.top - 36.0, in.work_top + 8.0);
  if (in.window_right - in.right >= kSideRoom) return RimSide{in.right - 22.0, side_y, sensing::kSourceSideRim};
  if (in.left - in.window_left >= kSideRoom) return RimSide{in.left - 158.0, side_y, sensing::kSourceSideRim};
  if (in.bottom > in.work_top + 18.0) {
    return RimSide{in.rim_x - sensing::kPetCentreOffset, std::max(in.top - kSitHeight, in.work_top - 30.0),
                   sensing::kSourceInputBox};
  }
  return std::nullopt;
}

bool in_perched_body(double dx, double dy) {
  if (dx < 0.0 || dx > sensing::kPetWidth || dy < 0.0 || dy > sensing::kPetHeight) return false;
  if (dy < 42.0 || dy > 179.0) return false;
  return (dx >= 34.0 && dx <= 152.0) || (dx >= 18.0 && dx <= 74.0 && dy >= 92.0);
}

}  // namespace pemo::perch
