#include "perch/perch_operations.hpp"

#include <algorithm>
#include <cmath>

#include "core/unicode.hpp"
#include "perch/perch_motion.hpp"
#include "perch/rim_geometry.hpp"

namespace pemo::perch {

namespace {

constexpr sensing::Nanos kMissingPeriod = 320 * sensing::kMs;
constexpr sensing::Nanos kReadoptWithin = 1'200 * sensing::kMs;
constexpr sensing::Nanos kSettleKeep = 5 * sensing::kSecond;
constexpr sensing::Nanos kPanelReleaseKeep = 3 * sensing::kSecond;
constexpr sensing::Nanos kClickEndsHoldAfter = 260 * sensing::kMs;

void keep_at_least(std::optional<sensing::Instant>& keep, sensing::Instant until) {
  keep = std::max(keep.value_or(0), until);
}

// What a lift or drop of the pet forgets about earlier passes, and the target it sat on.
void clear_perch_memory(sensing::PerchState& s) {
  s.last_input_box.reset();
  s.last_perch.reset();
  s.pending_candidate.reset();
  s.target_missing_since.reset();
  s.grace_until.reset();
  s.keep_until.reset();
  s.current_target.reset();
}

void rest_at(sensing::PerchState& s, sensing::Point at) {
  s.rail_sliding = false;
  s.drag_held_target.reset();
  clear_perch_memory(s);
  s.resting_position = at;
  s.position = at;
  stop_perch_motion(s);
  s.motion_progress = 1.0;
}

}  // namespace

bool pointer_hold_expired(const sensing::PointerHold& hold, sensing::Instant now) {
  return sensing::age(hold.since, now) > kPointerHoldLife;
}

std::optional<sensing::Point> use_pointer_hold(sensing::PointerHold& hold, std::optional<std::uint32_t> window,
                                               sensing::Instant now) {
  if (hold.state == sensing::PointerHoldState::none) return std::nullopt;
  const bool elsewhere = hold.state == sensing::PointerHoldState::bound && window && *window != hold.window_id;
  if (pointer_hold_expired(hold, now) || elsewhere) {
    hold.state = sensing::PointerHoldState::none;
    return std::nullopt;
  }
  if (hold.state == sensing::PointerHoldState::fresh && window) {
    hold.state = sensing::PointerHoldState::bound;
    hold.window_id = *window;
  }
  return hold.point;
}

void leave_perch(sensing::PerchState& s, sensing::Instant now) {
  if (s.current_target) {
    s.last_perch = sensing::LastPerch{std::move(*s.current_target), now};
    s.current_target.reset();
  }
  s.target_missing_since.reset();
  s.grace_until.reset();
  s.keep_until.reset();
  if (s.resting_position) start_perch_move(s, *s.resting_position, false);
}

void check_perch_target_lost(sensing::PerchState& s, sensing::Instant now) {
  if (!s.perched() || sensing::held(s, now) || sensing::running(s.grace_until, now)) {
    s.target_missing_since.reset();
    return;
  }
  if (!s.anchor_at || sensing::age(*s.anchor_at, now) >= sensing::kAnchorLife) {
    leave_perch(s, now);
    return;
  }
  if (!s.target_missing_since) s.target_missing_since = now;
  if (sensing::age(*s.target_missing_since, now) >= kMissingPeriod) leave_perch(s, now);
}

void settle_perch(sensing::PerchState& s, sensing::Instant now) {
  s.target_missing_since.reset();
  s.last_acquire_at.reset();
  if (s.perched()) {
    s.anchor_at = now;
    keep_at_least(s.keep_until, now + kSettleKeep);
    return;
  }
  if (s.dragging) return;
  std::optional<sensing::LastPerch> last = std::move(s.last_perch);
  s.last_perch.reset();
  if (!last || sensing::age(last->left_at, now) > kReadoptWithin) return;
  const sensing::Point to{last->target.x, last->target.y};
  s.current_target = std::move(last->target);
  s.anchor_at = now;
  keep_at_least(s.keep_until, now + kSettleKeep);
  start_perch_move(s, to, true);
}

void release_panel_hold(sensing::PerchState& s, sensing::Instant now) {
  if (s.panel_shown && s.perched()) {
    s.target_missing_since.reset();
    s.anchor_at = now;
    keep_at_least(s.keep_until, now + kPanelReleaseKeep);
  }
  s.panel_shown = false;
}

void invalidate_perch_target(sensing::PerchState& s, sensing::Instant now) {
  s.last_input_box.reset();
  s.last_perch.reset();
  s.pending_candidate.reset();
  s.last_typed_at.reset();
  s.target_missing_since.reset();
  s.grace_until.reset();
  s.keep_until.reset();
  s.last_acquire_at.reset();
  s.anchor_at.reset();
  if (s.pointer_hold.state != sensing::PointerHoldState::none && pointer_hold_expired(s.pointer_hold, now)) {
    s.pointer_hold.state = sensing::PointerHoldState::none;
  }
  if (s.perched() && !s.panel_shown && !s.magic_active) leave_perch(s, now);
}

void track_pointer_over_perch(sensing::PerchState& s, sensing::Point at, sensing::Instant now) {
  if (!s.auto_perch_enabled || s.dragging) return;
  if (!s.user_drop_at || sensing::age(*s.user_drop_at, now) >= kClickEndsHoldAfter) s.manual_hold_until.reset();
  if (s.perched() && in_perched_body(at.x - s.current_target->x, at.y - s.current_target->y)) {
    settle_perch(s, now);
    return;
  }
  s.pointer_hold = sensing::PointerHold{sensing::PointerHoldState::fresh, 0, now, at};
}

void place_pet_by_user(sensing::PerchState& s, sensing::Point at, sensing::Instant now) {
  s.dragging = false;
  rest_at(s, at);
  s.user_drop_at = now;
  s.manual_hold_until = now + kManualHold;
}

void reset_pet_position(sensing::PerchState& s, sensing::Point at) { rest_at(s, at); }

void mark_pet_user_placed(sensing::PerchState& s) {
  s.dragging = true;
  s.rail_sliding = false;
  clear_perch_memory(s);
  stop_perch_motion(s);
}

bool drop_perch_when_user_placed(sensing::PerchState& s) {
  if (!s.dragging || !s.rail_sliding) return false;
  s.drag_held_target.reset();
  mark_pet_user_placed(s);
  return true;
}

void hold_perch_for_magic(sensing::PerchState& s, bool active, sensing::Instant now) {
  if (!active && !s.magic_active) return;
  s.magic_active = active;
  s.magic_keep_until = now + (active ? 6 * sensing::kSecond : 3'500 * sensing::kMs);
  if (!s.perched()) return;
  s.target_missing_since.reset();
  s.anchor_at = now;
  keep_at_least(s.keep_until, now + (active ? 6 * sensing::kSecond : 3 * sensing::kSecond));
}

void load_preferred_rim_ratios(sensing::PerchState& s, const std::map<std::string, double>& ratios) {
  for (const auto& [app, ratio] : ratios) {
    if (core::unicode::is_blank(app) || !std::isfinite(ratio)) continue;
    s.preferred_rim_ratios.insert_or_assign(app, std::clamp(ratio, 0.0, 1.0));
  }
}

}  // namespace pemo::perch
