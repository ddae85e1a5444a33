#include "shell/state/app_state.hpp"

namespace pemo::shell::state {

AlphaMask default_alpha_mask() {
  AlphaMask rows{};
  for (std::size_t row = 4; row <= 28; ++row) rows[row] = 0x07FFFFE0U;
  return rows;
}

std::unique_ptr<SharedAppState> build_shared_app_state(
    const core::Clock& clock, audio::AudioSender audio_sender,
    std::shared_ptr<companion::CompanionActivityShared> activity_shared) {
  const std::uint64_t start_ns = clock.monotonic_ns();
  auto state = std::make_unique<SharedAppState>(std::move(audio_sender));
  *state->user_preferences.lock() = prefs::default_stored_user_preferences(clock);
  *state->magic_runtime.lock() = magic::new_magic_runtime();
  auto controller = state->companion_controller.lock();
  controller->activity_shared = std::move(activity_shared);
  controller->sensor = std::make_shared<sensing::SensorCell>(sensing::InputSensorState::fresh(start_ns, clock));
  controller->awake_until_ms = start_ns / 1'000'000U + companion::kAwakeAfterStartMs;
  controller->seed = companion::seed_from_elapsed(clock.monotonic_ns() - start_ns);
  return state;
}

}  // namespace pemo::shell::state
