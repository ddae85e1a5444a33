#include "companion/dizziness.hpp"

#include <cmath>

#include "companion/pet_gaze.hpp"

namespace pemo::companion {

void ReversalTimes::push(Instant at) {
  if (size_ == kCapacity) {
    first_ = (first_ + 1) % kCapacity;
    --size_;
  }
  times_[(first_ + size_) % kCapacity] = at;
  ++size_;
}

void ReversalTimes::drop_older_than(Instant now, Nanos age) {
  while (size_ > 0 && elapsed_since(now, times_[first_]) > age) {
    first_ = (first_ + 1) % kCapacity;
    --size_;
  }
}

namespace {

void restart_sweep(PetGazeState& s, double x) {
  s.shake_active = true;
  s.anchor_x = x;
  s.direction = 0;
  s.reversals.clear();
}

bool dizzy_allowed(const PetGazeState& s, Instant now) { return !s.dizzy_until || now >= *s.dizzy_until; }

}  // namespace

void stop_shake_tracking(PetGazeState& s) {
  if (!s.shake_active) return;
  s.shake_active = false;
  s.direction = 0;
  s.reversals.clear();
}

bool track_shake_sample(PetGazeState& s, Instant now, double x) {
  if (!s.shake_active || !s.last_sample_at || elapsed_since(now, *s.last_sample_at) > kShakeGap) restart_sweep(s, x);
  s.last_sample_at = now;

  const bool extends_sweep = (s.direction == 1 && x > s.anchor_x) || (s.direction == -1 && x < s.anchor_x);
  if (extends_sweep) {
    s.anchor_x = x;
    return false;
  }
  if (std::abs(x - s.anchor_x) < kShakeSwing) return false;

  const std::int8_t turn = x > s.anchor_x ? 1 : -1;
  if (s.direction != 0 && s.direction != turn) {
    s.reversals.push(now);
    s.reversals.drop_older_than(now, kShakeWindow);
    if (s.reversals.size() >= kReversalsForDizzy && dizzy_allowed(s, now)) {
      s.dizzy_until = now + kDizzyCooldown;
      s.reversals.clear();
      s.direction = 0;
      s.anchor_x = x;
      return true;
    }
  }
  s.direction = turn;
  s.anchor_x = x;
  return false;
}

}  // namespace pemo::companion
