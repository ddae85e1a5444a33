#include "companion/loop_rest.hpp"

#include <algorithm>

#include "companion/loop_pointer_pass.hpp"

namespace pemo::companion {

namespace {

// Nothing of the loop's own is under way: no press, drag, click through the window, re-probe or walk.
bool loop_still(const CompanionLoopState& state) {
  return !state.drag_in_progress && !state.gesture_state.press_at && !state.transparent_press && !state.reprobe &&
         !state.stroll_state.walking && state.click_through_state != kClickThroughUnknown;
}

// The pet stands free and unheld, nothing waits to be counted, and armed sensing has the overlay to
// itself (a perched pet follows, lapses and holds on timings of its own: it never rests).
bool controller_still(const LoopPass& pass, const CompanionController& c) {
  const auto& perch = c.perch;
  return !perch.perched() && !perch.dragging && !perch.moving() && c.pending_pulses == 0 &&
         (!c.sensing || pass.busy == OverlayBusy::free);
}

bool pass_still(const LoopPass& pass) {
  return !pass.resumed && pass.gaze && pass.generation_unchanged() && pass.strike_count == 0 && !pass.reprobe_now &&
         !pass.follow_due && !pass.second_busy;
}

// When the idle stroll may next act: once the user has been idle 18 s, and then not before the walk
// its planner has in view (up to 82 s idle; a planner whose walk is overdue asks on every pass).
std::optional<Instant> stroll_due(const CompanionLoopState& state, const LoopPass& pass, const CompanionController& c) {
  constexpr Instant never = ~Instant{0};
  if (!c.sensing || !c.sensor) return never;
  const std::uint64_t idle_ms = c.sensor->read_or(
      std::uint64_t{0}, [&](const sensing::InputSensorState& s) { return s.millis_since_activity(pass.pass_now); });
  if (idle_ms > kStrollIdleUntilMs) return never;
  if (idle_ms < kStrollIdleFromMs) return pass.pass_now + millis(kStrollIdleFromMs - idle_ms);
  const auto& next = state.stroll_state.next_stroll_at;
  if (!next) return never;
  if (*next <= pass.pass_now) return std::nullopt;
  return *next;
}

bool counts_unchanged(const LoopRest& rest, CompanionLoopContext& ctx) {
  const auto& k = ctx.raw_input.counters();
  return k.raw_input_registered.load() && k.physical_actions.load() == 0 && k.injected_inputs.load() == 0 &&
         k.pointer_reports.load() == rest.pointer_reports && k.key_reports.load() == rest.key_reports &&
         k.physical_keystrokes.load() == rest.keystrokes && k.window_events.load() == rest.window_events &&
         ctx.controller.changes() == rest.controller_changes &&
         (!rest.sensor || rest.sensor->changes() == rest.sensor_changes) &&
         ctx.shell.rest().changes == rest.shell_changes;
}

}  // namespace

LoopRest rest_counts(CompanionLoopContext& ctx) {
  const auto& k = ctx.raw_input.counters();
  LoopRest rest;
  rest.shell_changes = ctx.shell.rest().changes;
  rest.pointer_reports = k.pointer_reports.load();
  rest.key_reports = k.key_reports.load();
  rest.keystrokes = k.physical_keystrokes.load();
  rest.window_events = k.window_events.load();
  return rest;
}

std::optional<LoopRest> rest_after_pass(const CompanionLoopState& state, const LoopPass& pass,
                                        const CompanionController& c, CompanionLoopContext& ctx) {
  if (!loop_still(state) || !pass_still(pass) || !controller_still(pass, c)) return std::nullopt;
  // The pass's own changes to the shell (a stroll's step, the optimizer's hint) count as changes too.
  const ShellRest shell = ctx.shell.rest();
  if (!shell.pointer_fresh_until || shell.changes != pass.rest_from.shell_changes) return std::nullopt;
  const auto stroll = stroll_due(state, pass, c);
  if (!stroll) return std::nullopt;
  LoopRest rest = pass.rest_from;
  rest.controller_changes = ctx.controller.changes();
  rest.sensor = c.sensor;
  if (c.sensor) rest.sensor_changes = c.sensor->changes();
  rest.until = std::min(*shell.pointer_fresh_until, *stroll);
  rest.gaze = *pass.gaze;
  return rest;
}

bool run_idle_tick(CompanionLoopState& state, const LoopPass& pass, CompanionLoopContext& ctx) {
  if (!state.rest || pass.slow_pass || pass.resumed || pass.tick_now >= state.rest->until ||
      !counts_unchanged(*state.rest, ctx)) {
    return false;
  }
  if (pass.key_poll_due) state.last_key_poll_at = ctx.clock.monotonic_ns();
  follow_with_eyes(state, pass.tick_now, state.rest->gaze, ctx);
  return true;
}

}  // namespace pemo::companion
