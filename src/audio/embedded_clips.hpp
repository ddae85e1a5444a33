// The clips built into the program: our own synthesised sounds, rendered at build time by the
// sound generator (assets/sounds) and compiled in as WAV bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pemo::audio {

using ClipBytes = std::span<const std::uint8_t>;

struct EmbeddedClips {
  std::array<ClipBytes, 6> pebble;         // 36 ms each
  std::array<ClipBytes, 2> pebble_accent;  // 44 ms each
  std::array<ClipBytes, 5> stream;         // 42 ms each; the fifth also closes the magic chime
  std::array<ClipBytes, 11> cues;          // cue ids 6..16
  std::array<ClipBytes, 6> piano_roots;    // PIANO_ROOTS
  std::array<ClipBytes, 4> bell_roots;     // BELL_ROOTS
};

[[nodiscard]] const EmbeddedClips& embedded_clips();

}  // namespace pemo::audio
