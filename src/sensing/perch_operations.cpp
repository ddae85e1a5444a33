#include "sensing/perch_operations.hpp"

#include <algorithm>
#include <cmath>

#include "core/unicode.hpp"
#include "sensing/perch_motion.hpp"
#include "sensing/rim_geometry.hpp"

namespace pemo::sensing {

namespace {

constexpr Nanos kMissingPeriod = 320 * kMs;
constexpr Nanos kReadoptWithin = 1'200 * kMs;
constexpr Nanos kSettleKeep = 5 * kSecond;
constexpr Nanos kPanelReleaseKeep = 3 * kSecond;
constexpr Nanos kClickEndsHoldAfter = 260 * kMs;

void keep_at_least(std::optional<Instant>& keep, Instant until) { keep = std::max(keep.value_or(0), until); }

// What a lift or drop of the pet forgets about earlier passes, and the target it sat on.
void clear_perch_memory(PerchState& s) {
  s.last_input_box.reset();
  s.last_perch.reset();
  s.pending_candidate.reset();
  s.target_missing_since.reset();
  s.grace_until.reset();
  s.keep_until.reset();
  s.current_target.reset();
}

void rest_at(PerchState& s, Point at) {
  s.rail_sliding = false;
  s.drag_held_target.reset();
  clear_perch_memory(s);
  s.resting_position = at;
  s.position = at;
  stop_perch_motion(s);
  s.motion_progress = 1.0;
}

}  // namespace

bool pointer_hold_expired(const PointerHold& hold, Instant now) { return age(hold.since, now) > kPointerHoldLife; }

std::optional<Point> use_pointer_hold(PointerHold& hold, std::optional<std::uint32_t> window, Instant now) {
  if (hold.state == PointerHoldState::none) return std::nullopt;
  const bool elsewhere = hold.state == PointerHoldState::bound && window && *window != hold.window_id;
  if (pointer_hold_expired(hold, now) || elsewhere) {
    hold.state = PointerHoldState::none;
    return std::nullopt;
  }
  if (hold.state == PointerHoldState::fresh && window) {
    hold.state = PointerHoldState::bound;
    hold.window_id = *window;
  }
  return hold.point;
}

void leave_perch(PerchState& s, Instant now) {
  if (s.current_target) {
    s.last_perch = LastPerch{std::move(*s.current_target), now};
    s.current_target.reset();
  }
  s.target_missing_since.reset();
  s.grace_until.reset();
  s.keep_until.reset();
  if (s.resting_position) start_perch_move(s, *s.resting_position, false);
}

void check_perch_target_lost(PerchState& s, Instant now) {
  if (!s.perched() || held(s, now) || running(s.grace_until, now)) {
    s.target_missing_since.reset();
    return;
  }
  if (!s.anchor_at || age(*s.anchor_at, now) >= kAnchorLife) {
    leave_perch(s, now);
    return;
  }
  if (!s.target_missing_since) s.target_missing_since = now;
  if (age(*s.target_missing_since, now) >= kMissingPeriod) leave_perch(s, now);
}

void settle_perch(PerchState& s, Instant now) {
  s.target_missing_since.reset();
  s.last_acquire_at.reset();
  if (s.perched()) {
    s.anchor_at = now;
    keep_at_least(s.keep_until, now + kSettleKeep);
    return;
  }
  if (s.dragging) return;
  std::optional<LastPerch> last = std::move(s.last_perch);
  s.last_perch.reset();
  if (!last || age(last->left_at, now) > kReadoptWithin) return;
  const Point to{last->target.x, last->target.y};
  s.current_target = std::move(last->target);
  s.anchor_at = now;
  keep_at_least(s.keep_until, now + kSettleKeep);
  start_perch_move(s, to, true);
}

void release_panel_hold(PerchState& s, Instant now) {
  if (s.panel_shown && s.perched()) {
    s.target_missing_since.reset();
    s.anchor_at = now;
    keep_at_least(s.keep_until, now + kPanelReleaseKeep);
  }
  s.panel_shown = false;
}

void invalidate_perch_target(PerchState& s, Instant now) {
  s.last_input_box.reset();
  s.last_perch.reset();
  s.pending_candidate.reset();
  s.last_typed_at.reset();
  s.target_missing_since.reset();
  s.grace_until.reset();
  s.keep_until.reset();
  s.last_acquire_at.reset();
  s.anchor_at.reset();
  if (s.pointer_hold.state != PointerHoldState::none && pointer_hold_expired(s.pointer_hold, now)) {
    s.pointer_hold.state = PointerHoldState::none;
  }
  if (s.perched() && !s.panel_shown && !s.magic_active) leave_perch(s, now);
}

void track_pointer_over_perch(PerchState& s, Point at, Instant now) {
  if (!s.auto_perch_enabled || s.dragging) return;
  if (!s.user_drop_at || age(*s.user_drop_at, now) >= kClickEndsHoldAfter) s.manual_hold_until.reset();
  if (s.perched() && in_perched_body(at.x - s.current_target->x, at.y - s.current_target->y)) {
    settle_perch(s, now);
    return;
  }
  s.pointer_hold = PointerHold{PointerHoldState::fresh, 0, now, at};
}

void place_pet_by_user(PerchState& s, Point at, Instant now) {
  s.dragging = false;
  rest_at(s, at);
  s.user_drop_at = now;
  s.manual_hold_until = now + kManualHold;
}

void reset_pet_position(PerchState& s, Point at) { rest_at(s, at); }

void mark_pet_user_placed(PerchState& s) {
  s.dragging = true;
  s.rail_sliding = false;
  clear_perch_memory(s);
  stop_perch_motion(s);
}

bool drop_perch_when_user_placed(PerchState& s) {
  if (!s.dragging || !s.rail_sliding) return false;
  s.drag_held_target.reset();
  mark_pet_user_placed(s);
  return true;
}

void hold_perch_for_magic(PerchState& s, bool active, Instant now) {
  if (!active && !s.magic_active) return;
  s.magic_active = active;
  s.magic_keep_until = now + (active ? 6 * kSecond : 3'500 * kMs);
  if (!s.perched()) return;
  s.target_missing_since.reset();
  s.anchor_at = now;
  keep_at_least(s.keep_until, now + (active ? 6 * kSecond : 3 * kSecond));
}

void load_preferred_rim_ratios(PerchState& s, const std::map<std::string, double>& ratios) {
  for (const auto& [app, ratio] : ratios) {
    if (core::unicode::is_blank(app) || !std::isfinite(ratio)) continue;
    s.preferred_rim_ratios.insert_or_assign(app, std::clamp(ratio, 0.0, 1.0));
  }
}

}  // namespace pemo::sensing
