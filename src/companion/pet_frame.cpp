#include <utility>

#include "companion/companion_activity_shared.hpp"

namespace pemo::companion {

namespace {

companion::ActivityTick idle_tick(std::uint64_t observed_at_ms) {
  return companion::ActivityTick{sensing::ActivitySample{}, observed_at_ms};
}

void merge_companion_sample(PetFrame& frame, companion::CompanionSample sample,
                            std::optional<sensing::KeyStrikeEvent> strike, std::optional<sensing::ActivitySample> tick,
                            std::uint64_t observed_at_ms) {
  // A target change must reach the page even when a newer sample overwrites it before the pump ran.
  if (sample.enabled && frame.sample && frame.sample->sample.target_changed) sample.target_changed = true;
  const bool enabled = sample.enabled;
  frame.sample = companion::CompanionSampleEvent{sample, observed_at_ms};
  if (strike) {
    strike->observed_at_ms = observed_at_ms;
    frame.key_strike = *strike;
  } else if (!enabled) {
    frame.key_strike.reset();
  }
  if (tick) frame.activity_tick = companion::ActivityTick{*tick, observed_at_ms};
}

}  // namespace

std::string_view interrupt_reason_name(InterruptReason reason) {
  return kInterruptReasonNames.at(static_cast<std::size_t>(reason));
}

bool DragFollow::still_current() const { return generation_handle && generation_handle->load() == generation; }

void queue_pet_click_through(CompanionActivityShared& shared, bool on) {
  update_pet_frame(shared, [&](PetFrame& f) { f.click_through = on; });
}

void queue_pet_click_through_off(CompanionActivityShared& shared) { queue_pet_click_through(shared, false); }

void queue_pet_move(CompanionActivityShared& shared, double x, double y,
                    std::optional<companion::PetDragMotion> motion) {
  update_pet_frame(shared, [&](PetFrame& f) {
    f.position = sensing::Point{x, y};
    if (motion) f.drag_motion = std::move(motion);
  });
}

void queue_magic_bubble_tap(CompanionActivityShared& shared) {
  update_pet_frame(shared, [](PetFrame& f) { f.magic_bubble_tap = true; });
}

void queue_optimizer_toggle_from_pet(CompanionActivityShared& shared) {
  update_pet_frame(shared, [](PetFrame& f) { f.toggle_optimizer = true; });
}

void queue_pet_stroll(CompanionActivityShared& shared, companion::PetStroll stroll) {
  update_pet_frame(shared, [&](PetFrame& f) { f.stroll = std::move(stroll); });
}

void queue_pet_drag_follow(CompanionActivityShared& shared, DragFollow follow) {
  update_pet_frame(shared, [&](PetFrame& f) { f.drag_follow = std::move(follow); });
}

void queue_pet_pat(CompanionActivityShared& shared, std::uint8_t zone) {
  update_pet_frame(shared, [&](PetFrame& f) { f.pat_zone = zone; });
}

void queue_pet_quick_menu(CompanionActivityShared& shared) {
  update_pet_frame(shared, [](PetFrame& f) { f.quick_menu = true; });
}

void queue_pet_gaze(CompanionActivityShared& shared, std::optional<companion::PetGaze> gaze, bool dizzy) {
  update_pet_frame(shared, [&](PetFrame& f) {
    if (gaze) f.gaze = gaze;
    if (dizzy) f.dizzy = true;
  });
}

void queue_magic_state_view(CompanionActivityShared& shared, magic::MagicStateView view) {
  update_pet_frame(shared, [&](PetFrame& f) { f.magic_state = std::move(view); });
}

void queue_key_strike(CompanionActivityShared& shared, sensing::KeyStrikeEvent strike, std::uint64_t observed_at_ms) {
  strike.observed_at_ms = observed_at_ms;
  update_pet_frame(shared, [&](PetFrame& f) { f.key_strike = strike; });
}

void queue_companion_sample(CompanionActivityShared& shared, companion::CompanionSample sample,
                            std::optional<sensing::KeyStrikeEvent> strike, std::optional<sensing::ActivitySample> tick,
                            std::uint64_t observed_at_ms) {
  update_pet_frame(shared, [&](PetFrame& f) { merge_companion_sample(f, sample, strike, tick, observed_at_ms); });
}

void queue_companion_interrupt(CompanionActivityShared& shared, InterruptReason reason, const core::Clock& clock) {
  const std::uint64_t now_ms = clock.wall_ms();
  update_pet_frame(shared, [&](PetFrame& f) {
    f.interrupt_reason = reason;
    f.activity_tick = idle_tick(now_ms);
    f.sample.reset();
    f.key_strike.reset();
    f.drag_follow.reset();
  });
}

void queue_pet_drag_ended(CompanionActivityShared& shared) {
  update_pet_frame(shared, [](PetFrame& f) { f.drag_ended = true; });
}

PetFrame take_pet_frame(CompanionActivityShared& shared) {
  const std::lock_guard lock(shared.mutex);
  return std::exchange(shared.frame, PetFrame{});
}

}  // namespace pemo::companion
