// The idle stroll: while the user is idle and the character stands free, it now and then walks a
// short way along the bottom of its screen, then stops, peeking over the edge when it ends near one.
// The loop calls the planner on every pass with the window's x and the allowed range of x.
#pragma once

#include <cstdint>
#include <optional>

#include "companion/loop_time.hpp"
#include "companion/pet_payloads.hpp"

namespace pemo::companion {

// The walks' pseudo-random sequence starts from this fixed seed, so the character strolls the same
// way on every run (and a test can hold the sequence still). Any constant would do.
inline constexpr std::uint64_t kStrollSeed = 0x5EED'57A0'11ED'2026ULL;

inline constexpr double kStrollMinRange = 72.0;  // logical px of x the walks need
inline constexpr double kStrollSpeed = 42.0;     // px/s
inline constexpr double kStrollMinDt = 0.001;    // s
inline constexpr double kStrollMaxDt = 0.12;     // s: after a stall the pet does not leap
inline constexpr Nanos kFirstStrollDelay = millis(24'000);
inline constexpr Nanos kTooShortRetry = millis(48'000);
inline constexpr Nanos kInterruptedPause = millis(38'000);

struct PetStrollState {
  bool walking = false;
  double target_x = 0.0;
  std::optional<Instant> next_stroll_at;  // none until first armed
  std::uint64_t rng = kStrollSeed;
  std::int8_t last_dir = -1;  // 1 right, -1 left
};

struct StrollStep {
  std::optional<double> x;                     // the window's next x, when it moves
  std::optional<companion::PetStroll> stroll;  // the phase to announce, when it changes
};

// dt: seconds since the previous call; x: the window's logical x; min, max: its allowed range.
[[nodiscard]] StrollStep plan_pet_stroll(PetStrollState& s, Instant now, double dt, double x, double min, double max,
                                         bool enabled);

}  // namespace pemo::companion
