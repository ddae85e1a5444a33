#include "companion/idle_stroll.hpp"

#include <algorithm>
#include <cmath>

#include "core/split_mix64.hpp"

namespace pemo::companion {

namespace {

constexpr double kArrivalTolerance = 0.8;  // px, when a step is smaller
constexpr double kMinWalk = 28.0;          // px: anything shorter is not worth a walk
constexpr double kBlockedWalk = 32.0;      // px: a first choice shorter than this turns round
constexpr double kChooseEdge = 56.0;       // px from an end: the walk heads away from it
constexpr double kPeekEdge = 28.0;         // px from an end: the walk ends peeking over it
constexpr double kWalkBase = 76.0;
constexpr std::uint64_t kWalkSpread = 68;  // walks of 76 to 143 px
constexpr std::uint64_t kPauseBaseS = 46;
constexpr std::uint64_t kPauseSpreadS = 22;  // pauses of 46 to 67 s

constexpr Nanos nanos_of_seconds(std::uint64_t s) { return s * 1'000'000'000ULL; }

companion::PetStroll announce(const char* phase, std::int8_t dir) { return {phase, dir}; }

double step_length(double dt) {
  // A time step that is not a number counts as the shortest, never as a leap to nowhere.
  const double clamped = std::isnan(dt) ? kStrollMinDt : std::clamp(dt, kStrollMinDt, kStrollMaxDt);
  return clamped * kStrollSpeed;
}

StrollStep walk_on(PetStrollState& s, Instant now, double dt, double x, double min, double max) {
  const double step = step_length(dt);
  if (std::abs(s.target_x - x) > std::max(step, kArrivalTolerance)) {
    const double toward = s.target_x > x ? 1.0 : -1.0;
    return {std::clamp(x + step * toward, min, max), std::nullopt};
  }
  s.walking = false;
  const std::uint64_t r = core::split_mix64_next(s.rng);
  s.next_stroll_at = now + nanos_of_seconds(kPauseBaseS + r % kPauseSpreadS);
  if (s.target_x <= min + kPeekEdge) return {s.target_x, announce("edge_peek", -1)};
  if (s.target_x >= max - kPeekEdge) return {s.target_x, announce("edge_peek", 1)};
  return {s.target_x, announce("stopped", s.last_dir)};
}

std::int8_t choose_direction(const PetStrollState& s, std::uint64_t r, double x, double min, double max) {
  if (x <= min + kChooseEdge) return 1;
  if (x >= max - kChooseEdge) return -1;
  return r % 2 == 1 ? s.last_dir : static_cast<std::int8_t>(-s.last_dir);
}

StrollStep maybe_start_walk(PetStrollState& s, Instant now, double x, double min, double max) {
  if (!s.next_stroll_at) s.next_stroll_at = now + kFirstStrollDelay;
  if (now < *s.next_stroll_at) return {};
  const std::uint64_t r = core::split_mix64_next(s.rng);
  std::int8_t dir = choose_direction(s, r, x, min, max);
  const double length = kWalkBase + static_cast<double>((r >> 8U) % kWalkSpread);
  double target = std::clamp(x + dir * length, min, max);
  if (std::abs(target - x) < kBlockedWalk) {
    dir = static_cast<std::int8_t>(-dir);
    target = std::clamp(x + dir * length, min, max);
  }
  if (std::abs(target - x) < kMinWalk) {
    s.next_stroll_at = now + kTooShortRetry;
    return {};
  }
  s.last_dir = dir;
  s.walking = true;
  s.target_x = target;
  return {std::nullopt, announce("walking", dir)};
}

}  // namespace

StrollStep plan_pet_stroll(PetStrollState& s, Instant now, double dt, double x, double min, double max, bool enabled) {
  // A window position that is not a number cannot be walked from (and must never be moved to).
  if (enabled && std::isfinite(x) && max - min >= kStrollMinRange) {
    return s.walking ? walk_on(s, now, dt, x, min, max) : maybe_start_walk(s, now, x, min, max);
  }
  if (!s.walking) return {};
  s.walking = false;
  s.next_stroll_at = now + kInterruptedPause;
  return {std::nullopt, announce("stopped", s.last_dir)};
}

}  // namespace pemo::companion
