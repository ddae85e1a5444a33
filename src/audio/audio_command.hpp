// The messages on the audio channel: play a cue, apply settings, say whether the companion is on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "audio/audio_settings.hpp"

namespace pemo::audio {

// The 17 cue ids; no other value exists.
enum class CueId : std::uint8_t {
  typing_key = 0,
  tone_preview_step = 1,
  stream_reset = 2,
  stream_tick = 3,
  magic_suggest = 4,
  magic_chime_step = 5,
  pet_pat = 6,
  pet_lift = 7,
  pet_land = 8,
  pet_poke = 9,
  pet_tail = 10,
  pet_dizzy = 11,
  pet_combo = 12,
  bubble_pop = 13,
  panel_open = 14,
  optimize_done = 15,
  prompt_copied = 16,
};

inline constexpr std::uint8_t kFirstClipCue = 6;
inline constexpr std::uint8_t kLastClipCue = 16;

// `arg` and `param` mean something per id (a typing key: arg = key count, param low byte =
// perched, high byte = local). `sequence` varies the typing and stream planners' random draws.
struct InteractionCue {
  CueId id = CueId::typing_key;
  std::uint8_t arg = 0;
  std::uint16_t param = 0;
  std::uint64_t sequence = 0;

  bool operator==(const InteractionCue&) const = default;
};

[[nodiscard]] constexpr std::uint16_t pack_param(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint16_t>(low | (high << 8U));
}
[[nodiscard]] constexpr std::uint8_t param_low(std::uint16_t param) { return static_cast<std::uint8_t>(param & 0xFFU); }
[[nodiscard]] constexpr std::uint8_t param_high(std::uint16_t param) { return static_cast<std::uint8_t>(param >> 8U); }

// A typing key as the companion loop sends it: up to 4 keys, the perched flag, its strike number.
[[nodiscard]] constexpr InteractionCue typing_key_cue(std::uint8_t count, bool perched, bool local,
                                                      std::uint64_t sequence) {
  return {CueId::typing_key, count, pack_param(perched ? 1 : 0, local ? 1 : 0), sequence};
}

struct PlayCue {
  InteractionCue cue;
  bool operator==(const PlayCue&) const = default;
};
struct ApplySettings {
  AudioRuntimeSettings settings;
  bool operator==(const ApplySettings&) const = default;
};
struct SetCompanionActive {
  bool active = true;
  bool operator==(const SetCompanionActive&) const = default;
};

// One step of a multi-step sound (a tone preview, the magic chime), `pause_before_ms` after the
// step before it.
struct TimedCue {
  std::uint32_t pause_before_ms = 0;
  InteractionCue cue;
  bool operator==(const TimedCue&) const = default;
};
// A multi-step sound, timed by the audio thread itself: no thread waits out its pauses. Held in
// place (the longest, a melodic preview, has 6 steps), so a command never allocates.
inline constexpr std::size_t kMaxTimedCues = 6;
struct PlayTimedCues {
  std::array<TimedCue, kMaxTimedCues> steps{};
  std::uint8_t count = 0;
  bool operator==(const PlayTimedCues&) const = default;
};

// The first kMaxTimedCues of `steps` as one command.
[[nodiscard]] inline PlayTimedCues play_timed_cues(const std::vector<TimedCue>& steps) {
  PlayTimedCues out;
  for (const TimedCue& step : steps) {
    if (out.count == kMaxTimedCues) break;
    out.steps[out.count++] = step;
  }
  return out;
}

using AudioCommand = std::variant<PlayCue, ApplySettings, SetCompanionActive, PlayTimedCues>;

}  // namespace pemo::audio
