#include "companion/pointer_classifier.hpp"

#include <algorithm>
#include <cmath>

#include "companion/pat_zone.hpp"
#include "companion/pet_hit_zones.hpp"
#include "sensing/perch_state.hpp"

namespace pemo::companion {

namespace {

constexpr PetGesture gesture(PetGestureCode code) { return {code, companion::PatZone::head, 0.0, 0.0}; }

PetGesture placed(PetGestureCode code, const PetGestureState& s, const PetPointer& p) {
  return {code, companion::PatZone::head, p.x - s.press_dx, p.y - s.press_dy};
}

PetGesture pat(const PetGestureState& s) {
  return {PetGestureCode::pat, classify_pat_zone(s.press_dx, s.press_dy, s.perched_at_press), 0.0, 0.0};
}

// A drag elsewhere has the pet: it keeps a press under way from becoming a click.
PetGesture yield_to_foreign_drag(PetGestureState& s, bool any) {
  if (any && s.press_at) {
    s.cancelled = true;
  } else {
    s.press_at.reset();
  }
  s.buttons_down = any;
  return gesture(PetGestureCode::none);
}

PetGesture begin_press(PetGestureState& s, Instant now, const PetPointer& p, const PetScene& scene, PetHit hit,
                       double dx, double dy, const PetWindowQueries& queries) {
  s.buttons_down = true;
  if (!scene.pet_shown || !hit.hit) return gesture(PetGestureCode::none);
  if (queries.point_in_optimizer_rect(p.x, p.y)) return gesture(PetGestureCode::none);
  if (!queries.is_pet_unobscured(p.x, p.y)) return gesture(PetGestureCode::none);
  s.press_at = now;
  s.press_x = p.x;
  s.press_y = p.y;
  s.press_dx = dx;
  s.press_dy = dy;
  s.max_distance = 0.0;
  s.secondary_press = p.right_down && !p.left_down;
  s.alt_seen = p.alt_down;
  s.perched_at_press = scene.perched;
  s.on_bubble = hit.on_bubble;
  s.drag_started = false;
  s.cancelled = false;
  return gesture(PetGestureCode::press);
}

PetGesture hold_press(PetGestureState& s, Instant now, const PetPointer& p) {
  if (!s.press_at) return gesture(PetGestureCode::none);
  s.max_distance = std::max(s.max_distance, std::hypot(p.x - s.press_x, p.y - s.press_y));
  s.alt_seen = s.alt_seen || p.alt_down;
  const double threshold = s.perched_at_press ? kPerchedDragThreshold : kDragThreshold;
  const bool moved = s.max_distance > threshold;
  if (!s.secondary_press) {
    if (s.on_bubble || !moved) return gesture(PetGestureCode::hold);
    s.drag_started = true;
    return placed(PetGestureCode::drag, s, p);
  }
  if (s.cancelled || moved || elapsed_since(now, *s.press_at) < kLongPress) return gesture(PetGestureCode::hold);
  s.cancelled = true;
  return gesture(PetGestureCode::long_press);
}

bool click_counts(const PetGestureState& s, Instant now, double dx, double dy) {
  const bool near = -kClickSlack <= dx && dx <= sensing::kPetWidth + kClickSlack && -kClickSlack <= dy &&
                    dy <= sensing::kPetHeight + kClickSlack;
  return near && elapsed_since(now, *s.press_at) <= kClickLimit;
}

PetGesture release_press(PetGestureState& s, Instant now, const PetPointer& p, double dx, double dy) {
  s.buttons_down = false;
  const bool had_press = s.press_at.has_value();
  const PetGestureState press = s;
  s.press_at.reset();
  if (!had_press || press.cancelled) return gesture(PetGestureCode::none);
  if (press.drag_started) return placed(PetGestureCode::drop, press, p);
  if (!click_counts(press, now, dx, dy)) return gesture(PetGestureCode::none);
  if (press.on_bubble) return press.secondary_press ? pat(press) : gesture(PetGestureCode::bubble_click);
  if (press.secondary_press || press.alt_seen) return pat(press);
  return gesture(PetGestureCode::body_click);
}

}  // namespace

PetGesture classify_pet_pointer(PetGestureState& s, Instant now, const PetPointer& p, const PetScene& scene,
                                const PetWindowQueries& queries) {
  const bool any = p.left_down || p.right_down;
  if (scene.foreign_drag) return yield_to_foreign_drag(s, any);
  const double dx = p.x - scene.pet_x;
  const double dy = p.y - scene.pet_y;
  const PetHit hit = hit_test_pet(dx, dy, scene.perched, scene.bubble_shown);
  if (any && !s.buttons_down) return begin_press(s, now, p, scene, hit, dx, dy, queries);
  if (any) return hold_press(s, now, p);
  if (!s.buttons_down) {
    const bool resting = scene.perched && scene.pet_shown && hit.hit;
    return gesture(resting ? PetGestureCode::hold : PetGestureCode::none);
  }
  return release_press(s, now, p, dx, dy);
}

}  // namespace pemo::companion
