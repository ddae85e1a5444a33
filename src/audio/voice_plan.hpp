// What a planner decides for one event: silence, or a primary voice with up to two more.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace pemo::audio {

// The banks a voice plays from; there is no instrument 2.
enum class Instrument : std::uint8_t { pebble = 0, pebble_accent = 1, stream = 3, bell = 4, piano = 5 };

inline constexpr std::uint8_t kPianoLowestNote = 36;
inline constexpr std::uint8_t kBellLowestNote = 55;
inline constexpr std::uint8_t kHighestNote = 84;

// The piano bank's index of a MIDI note, clamped to the bank's range.
[[nodiscard]] constexpr std::uint64_t piano_index(std::uint8_t note) {
  return static_cast<std::uint64_t>(std::clamp(note, kPianoLowestNote, kHighestNote) - kPianoLowestNote);
}

struct PlannedVoice {
  Instrument instrument = Instrument::pebble;
  std::uint64_t index = 0;  // clip variant, or note - lowest note of a note bank
  float gain = 0;           // before the caller's volume
  float rate = 1;

  bool operator==(const PlannedVoice&) const = default;
};

struct VoicePlan {
  std::optional<PlannedVoice> primary;  // none: silent
  std::optional<PlannedVoice> secondary;
  std::optional<PlannedVoice> tertiary;

  [[nodiscard]] bool silent() const { return !primary.has_value(); }
  bool operator==(const VoicePlan&) const = default;
};

}  // namespace pemo::audio
