#include "perch/perch_passes.hpp"

#include "perch/perch_decision.hpp"
#include "perch/perch_operations.hpp"

namespace pemo::perch {

namespace {

constexpr sensing::Nanos kUnperchedInterval = 40 * sensing::kMs;
constexpr sensing::Nanos kPerchedInterval = 200 * sensing::kMs;
constexpr sensing::Nanos kFollowInterval = 28 * sensing::kMs;

bool passes_blocked(const sensing::PerchState& s, sensing::Instant now) {
  return !s.auto_perch_enabled || s.panel_shown || s.dragging || sensing::running(s.manual_hold_until, now);
}

// Whether this pass evaluates, and the rate limit it is held to (none: no limit).
struct Plan {
  bool evaluate = false;
  std::optional<sensing::Nanos> interval;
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

bool rate_limited(const sensing::PerchState& s, Plan plan, bool unperched, AcquireTrigger t, sensing::Instant now) {
  if (t.target_changed || (unperched && t.typed)) return false;
  return plan.interval && s.last_acquire_at && sensing::age(*s.last_acquire_at, now) < *plan.interval;
}

}  // namespace

void acquire_perch_target(PerchProbe env, sensing::PerchState& s, const sensing::ForegroundAppSnapshot* snapshot,
                          sensing::Instant now, AcquireTrigger trigger) {
  if (passes_blocked(s, now)) {
    s.last_input_box.reset();
    s.pointer_hold.state = sensing::PointerHoldState::none;
    return;
  }
  if (sensing::running(s.burst_until, now)) {
    if (s.perched()) s.target_missing_since.reset();
    return;
  }
  const auto window = snapshot ? std::optional<std::uint32_t>(snapshot->window_id) : std::nullopt;
  const std::optional<sensing::Point> hint = use_pointer_hold(s.pointer_hold, window, now);
  const bool unperched = !s.perched();
  const Plan plan = hint ? plan_with_hint(unperched, trigger) : plan_without_hint(unperched, trigger);
  if (!plan.evaluate || rate_limited(s, plan, unperched, trigger, now)) return;
  s.last_acquire_at = now;
  if (snapshot == nullptr) return;
  update_perch_target(s, evaluate_perch_target(env, *snapshot, hint, kAcquireWaitMs), now, trigger.typed, hint);
}

void refresh_perch_target(PerchProbe env, sensing::PerchState& s, const sensing::ForegroundAppSnapshot* snapshot,
                          sensing::Instant now, bool typed, bool window_moved) {
  if (!s.perched() || passes_blocked(s, now)) return;
  if (!window_moved && s.last_follow_at && sensing::age(*s.last_follow_at, now) < kFollowInterval) return;
  s.last_follow_at = now;
  if (snapshot == nullptr) return;
  update_perch_target(s, evaluate_perch_target(env, *snapshot, std::nullopt, kFollowWaitMs), now, typed, std::nullopt);
}

}  // namespace pemo::perch
