#include "sensing/perch_passes.hpp"

#include "sensing/perch_decision.hpp"
#include "sensing/perch_operations.hpp"

namespace pemo::sensing {

namespace {

constexpr Nanos kUnperchedInterval = 40 * kMs;
constexpr Nanos kPerchedInterval = 200 * kMs;
constexpr Nanos kFollowInterval = 28 * kMs;

bool passes_blocked(const PerchState& s, Instant now) {
  return !s.auto_perch_enabled || s.panel_shown || s.dragging || running(s.manual_hold_until, now);
}

// Whether this pass evaluates, and the rate limit it is held to (none: no limit).
struct Plan {
  bool evaluate = false;
  std::optional<Nanos> interval;
};

Plan plan_with_hint(bool unperched, AcquireTrigger t) {
  if (t.slow_pass || t.odd_slow_pass) return {true, unperched ? kUnperchedInterval : kPerchedInterval};
  return {unperched, kUnperchedInterval};
}

Plan plan_without_hint(bool unperched, AcquireTrigger t) {
  if (t.odd_slow_pass) return {true, kPerchedInterval};
  if (t.slow_pass) return {!unperched || t.target_changed || (unperched && t.typed), kPerchedInterval};
  return {unperched && t.typed, std::nullopt};
}

bool rate_limited(const PerchState& s, Plan plan, bool unperched, AcquireTrigger t, Instant now) {
  if (t.target_changed || (unperched && t.typed)) return false;
  return plan.interval && s.last_acquire_at && age(*s.last_acquire_at, now) < *plan.interval;
}

}  // namespace

void acquire_perch_target(PerchProbe env, PerchState& s, const ForegroundAppSnapshot* snapshot, Instant now,
                          AcquireTrigger trigger) {
  if (passes_blocked(s, now)) {
    s.last_input_box.reset();
    s.pointer_hold.state = PointerHoldState::none;
    return;
  }
  if (running(s.burst_until, now)) {
    if (s.perched()) s.target_missing_since.reset();
    return;
  }
  const auto window = snapshot ? std::optional<std::uint32_t>(snapshot->window_id) : std::nullopt;
  const std::optional<Point> hint = use_pointer_hold(s.pointer_hold, window, now);
  const bool unperched = !s.perched();
  const Plan plan = hint ? plan_with_hint(unperched, trigger) : plan_without_hint(unperched, trigger);
  if (!plan.evaluate || rate_limited(s, plan, unperched, trigger, now)) return;
  s.last_acquire_at = now;
  if (snapshot == nullptr) return;
  update_perch_target(s, evaluate_perch_target(env, *snapshot, hint, kAcquireWaitMs), now, trigger.typed, hint);
}

void refresh_perch_target(PerchProbe env, PerchState& s, const ForegroundAppSnapshot* snapshot, Instant now, bool typed,
                          bool window_moved) {
  if (!s.perched() || passes_blocked(s, now)) return;
  if (!window_moved && s.last_follow_at && age(*s.last_follow_at, now) < kFollowInterval) return;
  s.last_follow_at = now;
  if (snapshot == nullptr) return;
  update_perch_target(s, evaluate_perch_target(env, *snapshot, std::nullopt, kFollowWaitMs), now, typed, std::nullopt);
}

}  // namespace pemo::sensing
