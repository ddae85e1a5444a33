// The stream planner: soft ticks for streamed text, paced by a smoothed characters-per-second
// rate, with a rotating accent for large chunks and forced ticks.
#pragma once

#include <cstdint>
#include <optional>

#include "audio/audio_settings.hpp"
#include "audio/audio_time.hpp"
#include "audio/planner_rng.hpp"
#include "audio/voice_plan.hpp"

namespace pemo::audio {

inline constexpr std::uint64_t kStreamPlannerSeed = 0x3C6E'F372'FE94'F82BULL;
inline constexpr float kInitialCharsPerSecond = 14.0F;

struct StreamPlannerState {
  std::optional<std::uint8_t> last_click;
  std::optional<std::uint8_t> previous_click;
  std::optional<Instant> window_start;
  std::uint32_t window_chars = 0;
  std::optional<Instant> last_voice_at;
  std::optional<Instant> last_accent_at;
  std::uint32_t chars_since_voice = 0;
  std::uint8_t accent_rotation = 0;  // 0..4
  float chars_per_second = kInitialCharsPerSecond;
  bool alternate = false;
  PlannerRng rng{kStreamPlannerSeed};
};

struct StreamTick {
  std::uint16_t characters = 0;
  bool force = false;
  std::uint64_t sequence = 0;
};

[[nodiscard]] VoicePlan plan_stream_voice(StreamPlannerState& state, const StreamTick& tick,
                                          const AudioRuntimeSettings& settings, Instant now);

// The cue stream_reset: counters and rate window cleared, the rate back to its start.
void reset_stream_planner(StreamPlannerState& state);

}  // namespace pemo::audio
