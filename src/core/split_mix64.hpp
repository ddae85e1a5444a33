// SplitMix64: the small, fast pseudo-random sequence behind the planners' draws. Never
// cryptographic: it only keeps the character's choices from looking mechanical.
#pragma once

#include <cstdint>

namespace pemo::core {

inline constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;

// Advances `state` by the golden-ratio increment and answers the mixed value.
[[nodiscard]] constexpr std::uint64_t split_mix64_next(std::uint64_t& state) {
  state += kGoldenGamma;
  std::uint64_t z = state;
  z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31U);
}

}  // namespace pemo::core
