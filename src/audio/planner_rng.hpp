// The planners' random draws: SplitMix64, re-seeded with each event's sequence number so that
// equal keys do not always sound alike. Never cryptographic.
#pragma once

#include <cstdint>

namespace pemo::audio {

inline constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;

struct PlannerRng {
  std::uint64_t state;

  void reseed(std::uint64_t sequence) { state ^= sequence * kGoldenGamma; }

  [[nodiscard]] std::uint64_t draw() {
    state += kGoldenGamma;
    std::uint64_t z = state;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
  }
};

// A fraction 0..1 from 16 bits of a draw, starting at bit `shift`.
[[nodiscard]] constexpr float fraction(std::uint64_t z, unsigned shift) {
  return static_cast<float>((z >> shift) & 0xFFFFU) / 65535.0F;
}

}  // namespace pemo::audio
