#include <algorithm>

#include "companion/companion_activity_shared.hpp"
#include "companion/loop_sensing_pass.hpp"
#include "perch/perch_motion.hpp"

namespace pemo::companion {

namespace {

inline constexpr double kMaxMotionStep = 0.25;  // s: after a stall the spring does not leap
inline constexpr double kStrollHomeX = 900.0;

bool sensor_idle_for_stroll(const LoopPass& pass, const CompanionController& c) {
  if (!c.sensing || !c.sensor) return false;
  return c.sensor->read_or(false, [&](const sensing::InputSensorState& s) {
    const std::uint64_t idle_ms = s.millis_since_activity(pass.pass_now);
    return s.snapshot_activity(pass.pass_now).state == sensing::ActivityState::idle && idle_ms >= kStrollIdleFromMs &&
           idle_ms <= kStrollIdleUntilMs;
  });
}

// The pet strolls only when it stands free, untouched and unwatched: the user idle, the pointer
// resting over a transparent part of its window.
bool stroll_allowed(const CompanionLoopState& state, const LoopPass& pass, const CompanionController& c,
                    CompanionLoopContext& ctx) {
  const auto& perch = c.perch;
  return c.companion_enabled && c.sensing && !perch.perched() && !perch.dragging && !perch.moving() &&
         !state.gesture_state.press_at && !state.pointer_solid && pass.strike_count == 0 && ctx.shell.pet_shown() &&
         !magic_busy(ctx) && sensor_idle_for_stroll(pass, c);
}

std::optional<sensing::Point> stroll(CompanionLoopState& state, const LoopPass& pass, CompanionController& c,
                                     CompanionLoopContext& ctx) {
  const bool enabled = stroll_allowed(state, pass, c, ctx);
  auto& perch = c.perch;
  const auto known = perch.position ? perch.position : perch.resting_position;
  const double x = known ? known->x : kStrollHomeX;
  const StrollBounds range = ctx.shell.stroll_range();
  const auto step =
      plan_pet_stroll(state.stroll_state, pass.tick_now, seconds(pass.tick_dt), x, range.min_x, range.max_x, enabled);
  if (step.stroll) queue_pet_stroll(ctx.frame, *step.stroll);
  if (!step.x || perch.perched() || perch.dragging || perch.moving() || !known) return std::nullopt;
  const sensing::Point to{*step.x, known->y};
  perch.resting_position = to;
  perch.position = to;
  ctx.shell.set_pet_position(to);
  return to;
}

}  // namespace

std::optional<sensing::Point> run_motion(CompanionLoopState& state, const LoopPass& pass, CompanionController& c,
                                         CompanionLoopContext& ctx) {
  const double dt = std::min(seconds(pass.tick_dt), kMaxMotionStep);
  if (const auto moved = perch::step_perch_motion(c.perch, dt)) {
    const StrollBounds home;
    const auto step = plan_pet_stroll(state.stroll_state, pass.tick_now, dt, 0.0, home.min_x, home.max_x, false);
    if (step.stroll) queue_pet_stroll(ctx.frame, *step.stroll);
    return moved;
  }
  return stroll(state, pass, c, ctx);
}

}  // namespace pemo::companion
