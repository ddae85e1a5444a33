// The companion controller: perch state, input-sensor state and the companion's flags, kept under
// one lock in the shared application state. The companion loop and the perch fill in the rest.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "companion/companion_activity_shared.hpp"
#include "sensing/input_sensor.hpp"

namespace pemo::companion {

// Shared counter that makes perch probes started earlier recognisable as stale.
using ProbeEpoch = std::shared_ptr<std::atomic<std::uint64_t>>;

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
  bool auto_perch = true;
  bool panel_hold = false;
  bool magic_hold = false;
  bool perched = false;                                 // the perch holds a target
  bool user_placed = false;                             // raised while the user drags the pet
  std::optional<std::uint64_t> perch_keep_deadline_ms;  // monotonic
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
