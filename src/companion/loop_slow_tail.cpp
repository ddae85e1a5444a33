#include <algorithm>

#include "companion/companion_activity_shared.hpp"
#include "companion/loop_sensing_pass.hpp"
#include "perch/perch_operations.hpp"
#include "sensing/activity_commands.hpp"

namespace pemo::companion {

namespace {

inline constexpr double kMinActivityStep = 0.05;  // s
inline constexpr double kMaxActivityStep = 1.0;

// Every other slow pass the activity state machine moves on (only while sensing in this
// generation); otherwise the page gets the sensor's current values or an empty sample.
std::optional<sensing::ActivitySample> activity_sample(CompanionLoopState& state, const LoopPass& pass,
                                                       CompanionController& c, bool active) {
  if (!pass.odd_pass) return std::nullopt;
  const double dt = std::clamp(seconds(elapsed_since(pass.pass_now, state.last_activity_tick_at)), kMinActivityStep,
                               kMaxActivityStep);
  state.last_activity_tick_at = pass.pass_now;
  auto sample = sensing::zero_activity_sample(c.perch.perched());
  if (!c.sensing || !c.sensor) return sample;
  c.sensor->write_or_skip([&](sensing::InputSensorState& s) {
    sample = active ? s.tick_activity(pass.inputs.clipboard_seq, pass.pass_now, static_cast<float>(dt))
                    : s.snapshot_activity(pass.pass_now);
  });
  return sample;
}

std::uint64_t idle_millis(const LoopPass& pass, const CompanionController& c, bool active) {
  if (!active || !c.sensor) return 0;
  return c.sensor->read_or(std::uint64_t{0},
                           [&](const sensing::InputSensorState& s) { return s.millis_since_activity(pass.pass_now); });
}

companion::CompanionSample next_sample(const LoopPass& pass, CompanionController& c, bool active,
                                       std::uint64_t idle_ms) {
  ++c.sample_seq;
  const std::uint64_t elapsed_ms = c.last_sample_at ? elapsed_since(pass.pass_now, *c.last_sample_at) / 1'000'000U : 0;
  c.last_sample_at = pass.pass_now;
  const std::uint32_t taken = std::exchange(c.sample_strikes, 0U);
  return companion::CompanionSample{c.sample_seq, active ? taken : 0U,         elapsed_ms,
                                    idle_ms,      c.perch.perched() && active, active && pass.target_changed,
                                    active};
}

// The strike that travels with the sample: this pass's, or one for strikes counted since the last
// sample that no fast pass announced (those also get one typing cue).
std::optional<sensing::KeyStrikeEvent> sample_strike(const LoopPass& pass, CompanionController& c, bool active,
                                                     std::uint32_t count, CompanionLoopContext& ctx) {
  const bool seen = std::exchange(c.strike_seen, false);
  const bool unannounced = !seen && count > 0;
  if (!active || !(pass.strike_count > 0 || unannounced) || !c.sensor) return std::nullopt;
  std::optional<sensing::KeyStrikeEvent> strike;
  const std::uint64_t seq = ++c.strike_seq;
  c.sensor->write_or_skip([&](sensing::InputSensorState& s) { strike = s.next_key_strike_event(seq); });
  if (!strike) return std::nullopt;
  const bool perched = c.perch.perched();
  if (perched) strike->state = sensing::ActivityState::peeking;
  if (unannounced) send_typing_cue(ctx, 1, perched, strike->seq);
  return strike;
}

void offer_hint(const LoopPass& pass, CompanionController& c, bool active, std::uint64_t idle_ms,
                CompanionLoopContext& ctx) {
  const MagicHintInputs in{pass.focus_target ? &*pass.focus_target : nullptr,
                           idle_ms,
                           active,
                           ctx.shell.optimizer_visible(),
                           ctx.shell.english_texts(),
                           pass.pass_now};
  const auto outcome = ctx.magic.evaluate_magic_suggestion(in);
  if (!outcome) return;  // the optimizer's state cannot be read: no hint this pass
  perch::hold_perch_for_magic(c.perch, outcome->phase_active, pass.pass_now);
  if (!outcome->view) return;
  if (outcome->answer == MagicAnswer::hint_offered) send_interaction_cue(ctx, audio::CueId::magic_suggest);
  queue_magic_state_view(ctx.frame, *outcome->view);
  if (outcome->answer == MagicAnswer::hint_offered && outcome->new_exposure) ctx.magic.count_exposure();
  if (outcome->answer == MagicAnswer::auto_muted) ctx.magic.count_auto_mute();
}

}  // namespace

void run_slow_tail(CompanionLoopState& state, LoopPass& pass, CompanionController& c, CompanionLoopContext& ctx) {
  const std::uint64_t observed_at_ms = ctx.clock.wall_ms();
  const bool active = c.sensing && pass.generation_unchanged();
  const auto tick = activity_sample(state, pass, c, active);
  state.odd_slow_pass = !state.odd_slow_pass;
  state.last_slow_pass_at = ctx.clock.monotonic_ns();
  const std::uint64_t idle_ms = idle_millis(pass, c, active);
  const auto sample = next_sample(pass, c, active, idle_ms);
  const auto strike = sample_strike(pass, c, active, sample.count, ctx);
  offer_hint(pass, c, active, idle_ms, ctx);
  queue_companion_sample(ctx.frame, sample, strike, tick, observed_at_ms);
}

}  // namespace pemo::companion
