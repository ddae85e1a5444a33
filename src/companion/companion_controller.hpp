// The companion controller: perch state, input-sensor state and the companion's flags, kept under
// one lock in the shared application state. The companion loop and the perch fill in the rest.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "companion/companion_activity_shared.hpp"
#include "sensing/input_sensor.hpp"
#include "sensing/perch_state.hpp"
#include "sensing/probe_scope.hpp"

namespace pemo::companion {

// Shared counter that makes perch probes started earlier recognisable as stale.
using ProbeEpoch = sensing::Generation;

inline constexpr std::uint64_t kSeedMix = 0x9E3779B97F4A7C15ULL;
inline constexpr std::uint64_t kZeroSeedReplacement = 0xCAFEBABE12345678ULL;
inline constexpr std::uint64_t kAwakeAfterStartMs = 26'000;

// The companion's pseudo-random seed from the nanoseconds elapsed since `start`.
[[nodiscard]] constexpr std::uint64_t seed_from_elapsed(std::uint64_t elapsed_ns) {
  const std::uint64_t seed = elapsed_ns ^ kSeedMix;
  return seed == 0 ? kZeroSeedReplacement : seed;
}

struct CompanionController {
  bool companion_enabled = false;
  bool sensing = false;
  // The perch: its switch, the panel and optimizer holds, its target and deadlines. The loop
  // works on copies of it.
  sensing::PerchState perch;
  bool user_placed = false;  // raised while the user drags the pet
  std::optional<std::uint32_t> last_external_pid;
  std::uint32_t pending_pulses = 0;
  ProbeEpoch probe_epoch = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::shared_ptr<CompanionActivityShared> activity_shared;
  // The input sensor behind its own lock, replaced whole when the companion wakes.
  std::shared_ptr<sensing::SensorCell> sensor;
  std::uint64_t awake_until_ms = 0;  // monotonic
  std::uint64_t seed = kZeroSeedReplacement;

  // Switches the companion on or off (the lock is held by the caller).
  void set_companion_active(bool on) { companion_enabled = on; }
};

}  // namespace pemo::companion
