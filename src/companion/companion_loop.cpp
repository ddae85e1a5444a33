#include "companion/companion_loop.hpp"

#include <exception>
#include <string>

#include "companion/loop_pass.hpp"
#include "companion/loop_pointer_pass.hpp"
#include "companion/loop_rest.hpp"
#include "companion/loop_sensing_pass.hpp"

namespace pemo::companion {

namespace {

inline constexpr Nanos kFailureLineInterval = millis(60'000);

LoopPass begin_pass(CompanionLoopState& state, const core::Clock& clock) {
  LoopPass pass;
  pass.tick_now = clock.monotonic_ns();
  pass.tick_wall = clock.wall_ms();
  pass.tick_dt = elapsed_since(pass.tick_now, state.prev_tick_at);
  pass.resumed =
      is_resume_gap(elapsed_since(clock.monotonic_ns(), state.prev_tick_at), pass.tick_wall, state.prev_tick_wall);
  state.prev_tick_at = pass.tick_now;
  state.prev_tick_wall = pass.tick_wall;
  pass.key_poll_due = elapsed_since(pass.tick_now, state.last_key_poll_at) >= kLoopPeriod;
  pass.slow_pass = pass.resumed || !state.last_slow_pass_at ||
                   elapsed_since(pass.tick_now, *state.last_slow_pass_at) >= kSlowPassInterval;
  pass.odd_pass = pass.slow_pass && state.odd_slow_pass;
  return pass;
}

// Step 1 of a pass: a resume drops what sensing had, then the pass reads the controller once.
void read_controller(CompanionLoopState& state, LoopPass& pass, CompanionLoopContext& ctx) {
  auto c = ctx.controller.lock();
  fail_if_poisoned(ctx.controller);
  if (pass.resumed && c->sensing) reset_companion_sensing(*c, InterruptReason::focus, ctx.clock);
  pass.generation = c->probe_epoch;
  pass.generation_value = c->probe_epoch->load();
  pass.companion_enabled = c->companion_enabled;
  pass.sensor_engaged = c->sensing;
  state.drag_in_progress = c->perch.dragging;
  pass.perch_position = c->perch.position ? c->perch.position : c->perch.resting_position;
  pass.perched = c->perch.perched();
}

void write_failure_line(CompanionLoopState& state, CompanionLoopContext& ctx, const std::string& what) {
  const Instant now = ctx.clock.monotonic_ns();
  const auto it = state.failures_written.find(what);
  if (it != state.failures_written.end() && elapsed_since(now, it->second) < kFailureLineInterval) return;
  state.failures_written.insert_or_assign(what, now);
  ctx.write_error("[Companion] pass failed: " + what + "\n");
}

// The pass ended early: the controller is trusted again after a sensing reset, so stale counts,
// deadlines and perch targets are not acted upon, and the next tick runs a whole pass.
void recover_from_failure(CompanionLoopState& state, CompanionLoopContext& ctx, const std::string& what) {
  write_failure_line(state, ctx, what);
  ctx.controller.recover(
      [&](CompanionController& c) { reset_companion_sensing(c, InterruptReason::focus, ctx.clock); });
  state.drag_in_progress = false;
}

}  // namespace

CompanionLoopState start_companion_loop_state(Instant now, std::uint64_t wall_ms) {
  CompanionLoopState state;
  state.prev_tick_at = now;
  state.prev_tick_wall = wall_ms;
  state.last_key_poll_at = now;
  state.last_activity_tick_at = now;
  state.last_follow_pass_at = now;
  return state;
}

void run_pass(CompanionLoopState& state, CompanionLoopContext& ctx) {
  LoopPass pass = begin_pass(state, ctx.clock);
  if (run_idle_tick(state, pass, ctx)) return;
  state.rest.reset();
  pass.rest_from = rest_counts(ctx);
  try {
    read_controller(state, pass, ctx);
    run_pointer_half(state, pass, ctx);
    run_sensing_half(state, pass, ctx);
    finish_pass(state, pass, ctx);
  } catch (const std::exception& e) {
    recover_from_failure(state, ctx, e.what());
  } catch (...) {
    recover_from_failure(state, ctx, "unknown failure");
  }
}

}  // namespace pemo::companion
