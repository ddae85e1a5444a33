#include <utility>

#include "companion/companion_activity_shared.hpp"
#include "companion/loop_rest.hpp"
#include "companion/loop_sensing_pass.hpp"
#include "companion/pet_transitions.hpp"
#include "perch/perch_operations.hpp"

namespace pemo::companion {

namespace {

// A perched pet that nothing holds and whose anchor has outlived its life goes home.
bool perch_lapsed(const sensing::PerchState& perch, Instant now) {
  return perch.perched() && !sensing::held(perch, now) &&
         (!perch.anchor_at || sensing::age(*perch.anchor_at, now) >= sensing::kAnchorLife);
}

}  // namespace

void write_back_perch(const LoopPass& pass, CompanionController& c, CompanionLoopContext& ctx) {
  if (!c.sensing || !pass.generation_unchanged()) return;
  if (pass.second_busy == OverlayBusy::unavailable) {
    reset_companion_sensing(c, InterruptReason::disabled, ctx.clock);
  } else if (pass.second_busy == OverlayBusy::busy) {
    wake_companion_on_focus(c, ctx.clock);
  } else if (stalled_since_tick(pass, ctx.clock)) {
    reset_companion_sensing(c, InterruptReason::focus, ctx.clock);
  } else {
    if (pass.perch_copy) {
      c.perch = *pass.perch_copy;
    } else if ((pass.slow_pass || pass.target_changed) && !pass.foreground) {
      perch::check_perch_target_lost(c.perch, pass.pass_now);
    }
    if (perch_lapsed(c.perch, pass.pass_now)) perch::leave_perch(c.perch, pass.pass_now);
    sync_sensor_peeking(c, ctx.clock);
  }
}

void finish_pass(CompanionLoopState& state, LoopPass& pass, CompanionLoopContext& ctx) {
  std::optional<sensing::Point> follow;
  std::uint64_t follow_generation = 0;
  sensing::Generation generation;
  {
    auto c = ctx.controller.lock();
    fail_if_poisoned(ctx.controller);
    write_back_perch(pass, *c, ctx);
    if (pass.slow_pass) run_slow_tail(state, pass, *c, ctx);
    follow = run_motion(state, pass, *c, ctx);
    state.rest = rest_after_pass(state, pass, *c, ctx);
    generation = c->probe_epoch;
    follow_generation = generation->load();
  }
  if (follow)
    queue_pet_drag_follow(ctx.frame, DragFollow{std::move(generation), follow_generation, follow->x, follow->y});
}

}  // namespace pemo::companion
