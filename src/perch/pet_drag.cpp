#include "perch/pet_drag.hpp"

#include <algorithm>
#include <cmath>

#include "perch/perch_motion.hpp"
#include "perch/perch_operations.hpp"
#include "perch/rim_geometry.hpp"

namespace pemo::perch {

namespace {

constexpr double kRailReach = 220.0;
constexpr double kRailPull = 56.0;
constexpr double kRailVerticalShare = 0.18;
constexpr double kRailVerticalCap = 10.0;
constexpr double kLandHeight = 36.0;
constexpr double kLandBeyondEnds = 24.0;
constexpr sensing::Nanos kLandOnLastPerchWithin = 3 * sensing::kSecond;
constexpr sensing::Nanos kDropKeep = 4 * sensing::kSecond;
constexpr double kDropSpringOmegaY = 54.0;
constexpr double kAtRest = 0.35;

bool on_input_box(const std::optional<sensing::PerchTarget>& t) {
  return t && t->source == sensing::kSourceInputBox && t->box.has_value();
}

void remember_ratio(sensing::PerchState& s, const std::string& app, double ratio) {
  s.preferred_rim_ratios.insert_or_assign(app, ratio);
}

std::optional<sensing::PerchTarget> take(std::optional<sensing::PerchTarget>& slot) {
  std::optional<sensing::PerchTarget> t = std::move(slot);
  slot.reset();
  return t;
}

std::optional<sensing::PerchTarget> landing_target(sensing::PerchState& s, sensing::Instant now) {
  if (s.rail_sliding) return take(s.current_target);
  if (s.drag_held_target) return take(s.drag_held_target);
  if (!s.last_perch) return std::nullopt;
  sensing::LastPerch last = std::move(*s.last_perch);
  s.last_perch.reset();
  if (sensing::age(last.left_at, now) > kLandOnLastPerchWithin) return std::nullopt;
  return std::move(last.target);
}

bool near_enough(const sensing::PerchTarget& t, sensing::Point at) {
  const double cx = at.x + sensing::kPetCentreOffset;
  return std::abs(at.y - t.y) <= kLandHeight && cx >= t.box->left - kLandBeyondEnds &&
         cx <= t.box->right + kLandBeyondEnds;
}

DragLanding drop_free(sensing::PerchState& s, sensing::Point at, sensing::Instant now) {
  place_pet_by_user(s, at, now);
  return {at.x, at.y, false};
}

}  // namespace

RailDragStep slide_pet_along_rail(sensing::PerchState& s, sensing::Point at, sensing::Instant now) {
  if (s.dragging && !s.rail_sliding) {
    s.position = at;
    return {at.x, at.y, false, false, false};
  }
  if (!on_input_box(s.current_target)) {
    if (s.dragging) {
      s.rail_sliding = false;
      s.position = at;
      return {at.x, at.y, false, false, false};
    }
    if (s.current_target) s.drag_held_target = s.current_target;
    mark_pet_user_placed(s);
    s.position = at;
    return {at.x, at.y, false, false, true};
  }
  const sensing::PerchTarget& rim = *s.current_target;
  const double cx = at.x + sensing::kPetCentreOffset;
  if (cx < rim.box->left - kRailReach || cx > rim.box->right + kRailReach || std::abs(at.y - rim.y) > kRailPull) {
    s.drag_held_target = take(s.current_target);
    mark_pet_user_placed(s);
    s.position = at;
    return {at.x, at.y, false, false, true};
  }
  const bool started = !s.dragging;
  s.dragging = true;
  s.rail_sliding = true;
  stop_perch_motion(s);
  s.target_missing_since.reset();
  s.anchor_at = now;
  const RimPlace place = place_on_rim(rim_span(*rim.box), cx);
  remember_ratio(s, rim.app, place.ratio);
  const double x = place.centre_x - sensing::kPetCentreOffset;
  const double y = rim.y + std::clamp(kRailVerticalShare * (at.y - rim.y), -kRailVerticalCap, kRailVerticalCap);
  s.current_target->x = x;
  s.position = sensing::Point{x, y};
  return {x, y, true, started, false};
}

DragLanding finish_pet_drag(sensing::PerchState& s, sensing::Point at, sensing::Instant now) {
  const bool sliding = s.rail_sliding;
  std::optional<sensing::PerchTarget> target = landing_target(s, now);
  if (!target || !target->box) return drop_free(s, at, now);
  if (!sliding && !near_enough(*target, at)) return drop_free(s, at, now);
  const RimPlace place = place_on_rim(rim_span(*target->box), at.x + sensing::kPetCentreOffset);
  remember_ratio(s, target->app, place.ratio);
  const double x = place.centre_x - sensing::kPetCentreOffset;
  const sensing::Point start = !sliding ? at : s.position ? *s.position : sensing::Point{x, at.y};
  const sensing::Point rest{x, target->y};
  s.dragging = false;
  s.rail_sliding = false;
  s.drag_held_target.reset();
  s.last_input_box = target->box;
  target->x = x;
  s.current_target = std::move(target);
  s.target_missing_since.reset();
  s.anchor_at = now;
  s.keep_until = std::max(s.keep_until.value_or(0), now + kDropKeep);
  s.user_drop_at = now;
  s.manual_hold_until.reset();
  stop_perch_motion(s);
  if (std::hypot(start.x - rest.x, start.y - rest.y) <= kAtRest) {
    s.position = rest;
  } else {
    s.motion_from = start;
    s.motion_to = rest;
    s.motion_progress = 0.0;
    s.hop_height = 0.0;
    s.spring_omega_y = kDropSpringOmegaY;
    s.spring_mode = true;
    s.position = start;
  }
  return {s.position->x, s.position->y, true};
}

}  // namespace pemo::perch
