#include "companion/loop_pass.hpp"

#include <algorithm>

#include "companion/pet_transitions.hpp"
#include "perch/perch_operations.hpp"

namespace pemo::companion {

void fail_if_poisoned(const core::Guarded<CompanionController>& controller) {
  if (controller.poisoned()) throw PassFailure(std::string(core::kPoisonedLock));
}

void reset_companion_sensing(CompanionController& c, InterruptReason reason, const core::Clock& clock) {
  wake_companion(c, reason, clock);
}

void arm_companion_sensing(CompanionController& c, Instant now, const core::Clock& clock) {
  c.sensing = true;
  c.restart_sample_counts(now);
  if (c.sensor) {
    c.sensor->write_or_skip([&](sensing::InputSensorState& s) { s = sensing::InputSensorState::fresh(now, clock); });
  }
  if (!c.perch.perched()) perch::invalidate_perch_target(c.perch, now);
}

void send_interaction_cue(CompanionLoopContext& ctx, audio::CueId cue) {
  ctx.audio.send(audio::PlayCue{{cue, 0, 0, 0}});
}

void send_typing_cue(CompanionLoopContext& ctx, std::uint32_t count, bool perched, std::uint64_t seq) {
  const auto arg = static_cast<std::uint8_t>(std::min<std::uint32_t>(count, 4));
  ctx.audio.send(audio::PlayCue{{audio::CueId::typing_key, arg, static_cast<std::uint16_t>(perched ? 1 : 0), seq}});
}

bool magic_busy(CompanionLoopContext& ctx) {
  if (ctx.shell.optimizer_visible()) return true;
  const auto phase = ctx.magic.phase();
  return phase && *phase != magic::MagicPhase::idle;
}

}  // namespace pemo::companion
