// The shake tracker behind the character's dizziness: sweeps of the pointer's x are followed, and
// five reversals within 650 ms make the character dizzy, at most once every 12 s.
#pragma once

#include <array>
#include <cstddef>

#include "companion/loop_time.hpp"

namespace pemo::companion {

inline constexpr double kShakeReach = 220.0;        // logical px from the eyes
inline constexpr double kShakeSwing = 22.0;         // px against the sweep that reverse it
inline constexpr Nanos kShakeGap = millis(220);     // a longer pause starts the count afresh
inline constexpr Nanos kShakeWindow = millis(650);  // reversals older than this no longer count
inline constexpr std::size_t kReversalsForDizzy = 5;
inline constexpr Nanos kDizzyCooldown = millis(12'000);

// The times of recent reversals, oldest first. A fixed ring: only the newest few matter for the
// count, so when it is full the oldest gives way, and the per-pass step never allocates.
class ReversalTimes {
 public:
  static constexpr std::size_t kCapacity = 8;
  static_assert(kCapacity >= kReversalsForDizzy);

  void push(Instant at);
  void drop_older_than(Instant now, Nanos age);
  void clear() { size_ = 0; }
  [[nodiscard]] std::size_t size() const { return size_; }

 private:
  std::array<Instant, kCapacity> times_{};
  std::size_t first_ = 0;
  std::size_t size_ = 0;
};

struct PetGazeState;

// The pointer is out of reach (or pressing, or the pet hidden or busy): the sweep is forgotten.
void stop_shake_tracking(PetGazeState& s);
// One sample of the pointer's x near the eyes; true when this sample makes the character dizzy.
[[nodiscard]] bool track_shake_sample(PetGazeState& s, Instant now, double x);

}  // namespace pemo::companion
