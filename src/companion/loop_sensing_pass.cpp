#include "companion/loop_sensing_pass.hpp"

#include <algorithm>
#include <limits>

#include "companion/companion_activity_shared.hpp"
#include "companion/loop_probes.hpp"
#include "companion/pet_transitions.hpp"
#include "perch/perch_operations.hpp"

namespace pemo::companion {

namespace {

bool sensing_free(const LoopPass& pass) { return pass.busy == OverlayBusy::free && pass.generation_unchanged(); }

// The counters are read only while sensing may run; the key poll's time moves on either way.
void read_input_counters(CompanionLoopState& state, LoopPass& pass, CompanionLoopContext& ctx) {
  if (sensing_free(pass)) {
    if (pass.key_poll_due) pass.inputs.keys = state.key_poll.read(ctx.raw_input, ctx.desktop);
    if (pass.slow_pass) {
      pass.inputs.pointer = sensing::read_pointer_counters(ctx.raw_input.counters(), ctx.pointer_poll, ctx.desktop);
    }
    if (pass.odd_pass) pass.inputs.clipboard_seq = ctx.shell.clipboard_sequence();
  }
  if (pass.key_poll_due) state.last_key_poll_at = pass.pass_now;
}

// Arming, and what the busy answer does to sensing that is armed.
void arm_or_disarm(LoopPass& pass, CompanionController& c, CompanionLoopContext& ctx) {
  if (!pass.generation_unchanged() || !pass.busy) return;
  if (c.sensing) {
    if (*pass.busy == OverlayBusy::unavailable) reset_companion_sensing(c, InterruptReason::disabled, ctx.clock);
    if (*pass.busy == OverlayBusy::busy) wake_companion_on_focus(c, ctx.clock);
  } else if (*pass.busy == OverlayBusy::free) {
    arm_companion_sensing(c, pass.pass_now, ctx.clock);
  }
}

// Typing ends the hold after a drop (unless the drop was just now) and anchors a perch that may move.
void typing_moves_perch(const LoopPass& pass, sensing::PerchState& perch) {
  if (!perch.user_drop_at || elapsed_since(pass.pass_now, *perch.user_drop_at) >= kManualHoldTypingGrace) {
    perch.manual_hold_until.reset();
  }
  const bool held = perch.manual_hold_until && *perch.manual_hold_until > pass.pass_now;
  if (perch.auto_perch_enabled && !perch.panel_shown && !perch.dragging && !held) perch.anchor_at = pass.pass_now;
}

void register_strikes(LoopPass& pass, CompanionController& c, sensing::InputSensorState& sensor,
                      CompanionLoopContext& ctx) {
  const std::uint64_t idle_ms = sensor.millis_since_activity(pass.pass_now);
  const std::uint32_t pending = std::exchange(c.pending_pulses, 0U);
  sensor.register_key_strikes(pending, pass.pass_now);
  const std::uint32_t fresh = sensor.ingest_keystroke_counter(pass.inputs.keys, pass.pass_now);
  pass.strike_count = fresh > std::numeric_limits<std::uint32_t>::max() - pending
                          ? std::numeric_limits<std::uint32_t>::max()
                          : pending + fresh;
  const bool perched = c.perch.perched();
  if (pass.strike_count > 0) {
    typing_moves_perch(pass, c.perch);
    auto strike = sensor.next_key_strike_event(++c.strike_seq);
    if (perched) strike.state = sensing::ActivityState::peeking;
    c.strike_seen = true;
    // In a slow pass the strike rides with the companion sample instead.
    if (!pass.slow_pass) queue_key_strike(ctx.frame, strike, ctx.clock.wall_ms());
    send_typing_cue(ctx, pass.strike_count, perched, strike.seq);
  }
  if (pass.slow_pass) sensor.feed_pointer_counters(pass.inputs.pointer, pass.pass_now);
  pass.idle_typing_start = pass.strike_count > 0 && !perched && idle_ms >= kIdleTypingStartMs;
}

void take_strikes(LoopPass& pass, CompanionLoopContext& ctx) {
  auto c = ctx.controller.lock();
  fail_if_poisoned(ctx.controller);
  if (c->sensing && stalled_since_tick(pass, ctx.clock)) reset_companion_sensing(*c, InterruptReason::focus, ctx.clock);
  arm_or_disarm(pass, *c, ctx);
  if (!pass.generation_unchanged() || !c->sensing || pass.busy != OverlayBusy::free || !c->sensor) return;
  c->sensor->write_or_skip([&](sensing::InputSensorState& sensor) { register_strikes(pass, *c, sensor, ctx); });
}

// Typing withdraws the optimizer's hint; an optimizer whose state cannot be read offers none.
void withdraw_hint_on_typing(CompanionLoopState& state, const LoopPass& pass, CompanionLoopContext& ctx) {
  if (pass.strike_count == 0) return;
  const bool english = ctx.shell.english_texts();
  const auto outcome = ctx.magic.dismiss_magic_suggestion(pass.pass_now, ctx.shell.magic_shortcut(), english);
  if (outcome && outcome->view) {
    ctx.controller.write_or_skip(
        [&](CompanionController& c) { perch::hold_perch_for_magic(c.perch, outcome->phase_active, pass.pass_now); });
    queue_magic_state_view(ctx.frame, *outcome->view);
    if (outcome->answer == MagicAnswer::auto_muted) ctx.magic.count_auto_mute();
  }
  state.last_typing_pass_at = pass.pass_now;
}

void note_window_events(CompanionLoopState& state, LoopPass& pass, CompanionLoopContext& ctx) {
  ctx.desktop.start_window_events(ctx.raw_input);
  const std::uint64_t seen = ctx.raw_input.counters().window_events.load();
  pass.window_moved = seen != state.last_window_events;
  state.last_window_events = seen;
}

void decide_follow(const CompanionLoopState& state, LoopPass& pass) {
  const bool quiet =
      !state.last_typing_pass_at || elapsed_since(pass.pass_now, *state.last_typing_pass_at) > kTypingQuiet;
  const bool typing_follow = !quiet && elapsed_since(pass.pass_now, state.last_follow_pass_at) >= kFollowInterval;
  pass.follow_due = pass.perched && !pass.idle_typing_start && !pass.slow_pass && (pass.window_moved || typing_follow);
}

bool long_probe_pass(const LoopPass& pass) { return pass.idle_typing_start || pass.slow_pass || pass.reprobe_now; }

void probe_foreground(CompanionLoopState& state, LoopPass& pass, Instant deadline, CompanionLoopContext& ctx) {
  if (!(long_probe_pass(pass) || pass.follow_due) || !sensing_free(pass)) return;
  if (pass.follow_due) state.last_follow_pass_at = pass.pass_now;
  pass.foreground_probed = true;
  pass.foreground = probe_foreground_window(ctx, probe_of(pass), deadline);
}

ForegroundIdentity identity_of(const sensing::ForegroundCapture& capture) {
  if (!capture.snapshot) return {};
  return {true, capture.snapshot->pid, capture.snapshot->window_id};
}

// What the foreground probe found, recorded in the controller; the perch's copy for the probes.
void record_foreground(LoopPass& pass, CompanionLoopContext& ctx) {
  auto c = ctx.controller.lock();
  fail_if_poisoned(ctx.controller);
  if (const auto* snapshot = pass.snapshot()) {
    pass.app_changed = c->last_external_pid != snapshot->pid;
    c->last_external_pid = snapshot->pid;
  }
  if (!pass.generation_unchanged() || !c->sensing) return;
  if (pass.foreground && !pass.foreground->snapshot && pass.foreground->own_in_front) {
    wake_companion_on_focus(*c, ctx.clock);
    pass.app_changed = false;
    pass.target_changed = false;
    return;
  }
  if ((pass.slow_pass || pass.reprobe_now) && pass.foreground) {
    const auto seen = identity_of(*pass.foreground);
    if (c->last_foreground_identity && *c->last_foreground_identity != seen) {
      pass.target_changed = true;
      c->sample_strikes = 0;
    }
    c->last_foreground_identity = seen;
  }
  if (!pass.target_changed && pass.strike_count > 0) {
    c->sample_strikes = std::min(c->sample_strikes + std::min(pass.strike_count, kMaxSampleStrikes), kMaxSampleStrikes);
  }
  if (pass.foreground && (long_probe_pass(pass) || pass.target_changed || pass.follow_due)) {
    pass.perch_copy = c->perch;
  }
}

void run_perch_probe(LoopPass& pass, Instant deadline, CompanionLoopContext& ctx) {
  const auto* snapshot = pass.snapshot();
  if (!pass.perch_copy || !snapshot) return;
  const bool typed = pass.strike_count > 0;
  const bool in_time =
      pass.follow_due && !long_probe_pass(pass) && !pass.target_changed
          ? probe_refresh_perch(ctx, probe_of(pass), deadline, *pass.perch_copy, *snapshot, pass.pass_now, typed,
                                pass.window_moved)
          : probe_acquire_perch(ctx, probe_of(pass), deadline, *pass.perch_copy, *snapshot, pass.pass_now,
                                {typed, pass.slow_pass, pass.odd_pass, pass.target_changed});
  if (!in_time) pass.perch_copy.reset();
}

void probe_focus_for_hint(LoopPass& pass, CompanionLoopContext& ctx) {
  const auto* snapshot = pass.snapshot();
  if (!pass.slow_pass || !snapshot || !ctx.shell.magic_enabled()) return;
  pass.focus_target =
      probe_focus_target(ctx, probe_of(pass), ctx.clock.monotonic_ns() + kFocusTargetDeadline, *snapshot);
}

// Moves of the perched application's windows count as window events; no other process's do.
void aim_window_events(CompanionLoopContext& ctx) {
  std::optional<std::uint32_t> tracked;
  {
    auto c = ctx.controller.lock();
    fail_if_poisoned(ctx.controller);
    if (c->companion_enabled && c->sensing && c->perch.perched()) tracked = c->last_external_pid;
  }
  ctx.desktop.start_window_events(ctx.raw_input);
  const std::uint32_t pid = tracked.value_or(0);
  ctx.raw_input.counters().tracked_pid.store(
      pid >= 1 && pid <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
          ? static_cast<std::int32_t>(pid)
          : 0);
}

// The probes took long: the overlay may have changed meanwhile.
void recheck_busy_after_slow_probes(LoopPass& pass, CompanionLoopContext& ctx) {
  if (!pass.foreground_probed || !pass.generation_unchanged()) return;
  if (elapsed_since(ctx.clock.monotonic_ns(), pass.pass_now) <= kSlowProbes) return;
  pass.second_busy = ctx.shell.check_pet_overlay_busy(pass.slow_pass);
}

}  // namespace

bool stalled_since_tick(const LoopPass& pass, const core::Clock& clock) {
  return is_resume_gap(elapsed_since(clock.monotonic_ns(), pass.tick_now), clock.wall_ms(), pass.tick_wall);
}

void run_sensing_half(CompanionLoopState& state, LoopPass& pass, CompanionLoopContext& ctx) {
  pass.pass_now = ctx.clock.monotonic_ns();
  read_input_counters(state, pass, ctx);
  take_strikes(pass, ctx);
  withdraw_hint_on_typing(state, pass, ctx);
  note_window_events(state, pass, ctx);
  decide_follow(state, pass);
  const Instant deadline =
      ctx.clock.monotonic_ns() + (long_probe_pass(pass) ? kLongProbeDeadline : kFollowProbeDeadline);
  probe_foreground(state, pass, deadline, ctx);
  record_foreground(pass, ctx);
  if (pass.app_changed) probe_wake_accessibility(ctx, probe_of(pass), deadline, pass.snapshot()->pid);
  run_perch_probe(pass, deadline, ctx);
  probe_focus_for_hint(pass, ctx);
  aim_window_events(ctx);
  recheck_busy_after_slow_probes(pass, ctx);
}

}  // namespace pemo::companion
