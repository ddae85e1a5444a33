#include "companion/pet_transitions.hpp"

#include <algorithm>

#include "perch/perch_operations.hpp"

namespace pemo::companion {

void advance_probe_epoch(CompanionController& c) { c.probe_epoch->fetch_add(1); }

void queue_activity_tick(CompanionController& c, const core::Clock& clock) {
  sensing::ActivitySample sample;
  if (c.sensing && c.sensor) {
    sample = c.sensor->read_or(
        sample, [&](const sensing::InputSensorState& s) { return s.snapshot_activity(clock.monotonic_ns()); });
  } else {
    sample.state = c.perch.perched() ? sensing::ActivityState::peeking : sensing::ActivityState::idle;
  }
  if (!c.activity_shared) return;
  const companion::ActivityTick tick{sample, clock.wall_ms()};
  update_pet_frame(*c.activity_shared, [&](PetFrame& f) { f.activity_tick = tick; });
}

void mark_pet_user_placed(CompanionController& c) {
  c.user_placed = true;
  perch::mark_pet_user_placed(c.perch);
}

void apply_user_pet_drag(CompanionController& c, std::optional<sensing::Point> landed, const core::Clock& clock) {
  const bool was_dragging = c.user_placed;
  advance_probe_epoch(c);
  if (landed) {
    perch::place_pet_by_user(c.perch, *landed, clock.monotonic_ns());
  } else {
    // A drag that ended without a place still ends: the perch's passes must not wait for a drop
    // that will never come.
    c.perch.dragging = false;
    c.perch.rail_sliding = false;
  }
  c.user_placed = false;
  if (!was_dragging && c.companion_enabled) wake_companion(c, InterruptReason::drag, clock);
  if (c.activity_shared) queue_pet_drag_ended(*c.activity_shared);
}

void reset_companion_sensing(CompanionController& c, sensing::Instant now, const core::Clock& clock) {
  advance_probe_epoch(c);
  c.sensing = false;
  if (c.sensor) {
    c.sensor->write_or_skip([&](sensing::InputSensorState& s) { s = sensing::InputSensorState::fresh(now, clock); });
  }
  perch::invalidate_perch_target(c.perch, now);
  c.restart_sample_counts(now);
}

void wake_companion(CompanionController& c, InterruptReason reason, const core::Clock& clock) {
  const std::uint64_t now_ns = clock.monotonic_ns();
  reset_companion_sensing(c, now_ns, clock);
  c.seed = seed_from_elapsed(clock.monotonic_ns() - now_ns);
  c.awake_until_ms = now_ns / 1'000'000U + kAwakeAfterWakeMs;
  if (c.activity_shared) queue_companion_interrupt(*c.activity_shared, reason, clock);
}

void set_companion_active(CompanionController& c, bool on, const core::Clock& clock) {
  if (on == c.companion_enabled) return;
  c.companion_enabled = on;
  const sensing::Instant now = clock.monotonic_ns();
  reset_companion_sensing(c, now, clock);
  if (on) return;
  if (c.activity_shared) queue_companion_interrupt(*c.activity_shared, InterruptReason::disabled, clock);
  // The last sample the pages get while the companion is off says so.
  c.sample_seq += 1;
  const sensing::Instant sampled = clock.monotonic_ns();
  const std::uint64_t elapsed_ms = (sampled - std::min(sampled, c.last_sample_at.value_or(sampled))) / 1'000'000U;
  c.last_sample_at = sampled;
  c.sample_strikes = 0;
  if (!c.activity_shared) return;
  const companion::CompanionSample off{c.sample_seq, 0, elapsed_ms, 0, false, false, false};
  queue_companion_sample(*c.activity_shared, off, std::nullopt, std::nullopt, clock.wall_ms());
}

void wake_companion_on_focus(CompanionController& c, const core::Clock& clock) {
  advance_probe_epoch(c);
  c.sensing = false;
  c.awake_until_ms = clock.monotonic_ms() + kAwakeAfterWakeMs;
  perch::settle_perch(c.perch, clock.monotonic_ns());
  c.restart_sample_counts(clock.monotonic_ns());
  if (!c.perch.perched() && c.activity_shared)
    queue_companion_interrupt(*c.activity_shared, InterruptReason::focus, clock);
}

void hold_for_panel(CompanionController& c, const core::Clock& clock) {
  c.perch.panel_shown = true;
  perch::settle_perch(c.perch, clock.monotonic_ns());
  if (c.companion_enabled && c.sensing) {
    wake_companion_on_focus(c, clock);
  } else {
    advance_probe_epoch(c);
    perch::settle_perch(c.perch, clock.monotonic_ns());
  }
}

void sync_sensor_peeking(CompanionController& c, const core::Clock& clock) {
  if (!c.sensor) return;
  const bool peeking = c.perch.perched() && c.sensing;
  c.sensor->write_or_skip(
      [&](sensing::InputSensorState& s) { (void)s.set_sensor_peeking(peeking, clock.monotonic_ns()); });
}

void sync_pet_focus_state(CompanionController& c, const core::Clock& clock) {
  perch::settle_perch(c.perch, clock.monotonic_ns());
  sync_sensor_peeking(c, clock);
  queue_activity_tick(c, clock);
}

namespace {

// Switched off, nothing may keep the pet on a box: the holds go, then the perch.
void release_perch_for_good(CompanionController& c, const core::Clock& clock) {
  c.perch.panel_shown = false;
  c.perch.magic_active = false;
  c.perch.keep_until.reset();
  perch::invalidate_perch_target(c.perch, clock.monotonic_ns());
}

}  // namespace

void take_perch_preferences(CompanionController& c, bool auto_perch, const std::map<std::string, double>& rim_ratios,
                            const core::Clock& clock) {
  c.perch.auto_perch_enabled = auto_perch;
  perch::invalidate_perch_target(c.perch, clock.monotonic_ns());
  perch::load_preferred_rim_ratios(c.perch, rim_ratios);
}

void take_saved_perch_preferences(CompanionController& c, bool auto_perch,
                                  const std::map<std::string, double>& rim_ratios, const core::Clock& clock) {
  c.perch.auto_perch_enabled = auto_perch;
  if (!auto_perch) release_perch_for_good(c, clock);
  perch::load_preferred_rim_ratios(c.perch, rim_ratios);
}

perch::PerchStatus switch_auto_perch(CompanionController& c, bool enabled, const core::Clock& clock) {
  advance_probe_epoch(c);
  c.perch.auto_perch_enabled = enabled;
  if (!enabled) release_perch_for_good(c, clock);
  sync_sensor_peeking(c, clock);
  queue_activity_tick(c, clock);
  return perch::build_perch_status(c.perch, true);
}

}  // namespace pemo::companion
