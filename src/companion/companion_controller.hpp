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

// The foreground a slow pass saw last: whether there was a usable window, and whose it was.
struct ForegroundIdentity {
  bool present = false;
  std::uint32_t pid = 0;
  std::uint32_t window_id = 0;
  bool operator==(const ForegroundIdentity&) const = default;
};

struct CompanionController {
  bool companion_enabled = false;
  bool sensing = false;
  // The perch: its switch, the panel and optimizer holds, its target and deadlines. The loop
  // works on copies of it.
  sensing::PerchState perch;
  bool user_placed = false;                        // raised while the user drags the pet
  std::optional<std::uint32_t> last_external_pid;  // the foreground's pid at the loop's last look
  std::uint32_t pending_pulses = 0;
  // What the companion loop counts between two samples for the pet page. The sequences keep
  // counting across resets; the rest starts over with every reset.
  bool strike_seen = false;
  std::uint64_t strike_seq = 0;
  std::uint64_t sample_seq = 0;
  std::uint32_t sample_strikes = 0;  // at most 12
  std::optional<sensing::Instant> last_sample_at;
  std::optional<ForegroundIdentity> last_foreground_identity;
  ProbeEpoch probe_epoch = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::shared_ptr<CompanionActivityShared> activity_shared;
  // The input sensor behind its own lock, replaced whole when the companion wakes.
  std::shared_ptr<sensing::SensorCell> sensor;
  std::uint64_t awake_until_ms = 0;  // monotonic
  std::uint64_t seed = kZeroSeedReplacement;

  // Part of every reset of the sensing: nothing counted so far carries over.
  void restart_sample_counts(sensing::Instant now) {
    strike_seen = false;
    pending_pulses = 0;
    sample_strikes = 0;
    last_foreground_identity.reset();
    last_sample_at = now;
  }
};

}  // namespace pemo::companion
