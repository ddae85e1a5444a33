// The planners' random draws: SplitMix64, re-seeded with each event's sequence number so that
// equal keys do not always sound alike. Never cryptographic.
#pragma once

#include <cstdint>

#include "core/split_mix64.hpp"

namespace pemo::audio {

struct PlannerRng {
  std::uint64_t state;

  void reseed(std::uint64_t sequence) { state ^= sequence * core::kGoldenGamma; }

  [[nodiscard]] std::uint64_t draw() { return core::split_mix64_next(state); }
};

// A fraction 0..1 from 16 bits of a draw, starting at bit `shift`.
[[nodiscard]] constexpr float fraction(std::uint64_t z, unsigned shift) {
  return static_cast<float>((z >> shift) & 0xFFFFU) / 65535.0F;
}

}  // namespace pemo::audio
