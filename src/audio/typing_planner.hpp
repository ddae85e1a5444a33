// The typing planner: turns one typing key into the voices to play, in the user's tone mode.
// Quieter and steadier when typing fast, an accent now and then, the next note of a piece in the
// melodic modes, a roaming chord line in chord_flow.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "audio/audio_settings.hpp"
#include "audio/audio_time.hpp"
#include "audio/planner_rng.hpp"
#include "audio/score_player.hpp"
#include "audio/voice_plan.hpp"

namespace pemo::audio {

inline constexpr std::uint64_t kTypingPlannerSeed = 0x7E1D'5A0B'C3F2'9E41ULL;

inline constexpr std::array<std::array<std::uint8_t, 8>, 4> CHORD_FLOW_ROWS = {{
    {60, 64, 65, 67, 69, 72, 76, 79},
    {62, 64, 67, 69, 71, 74, 76, 79},
    {59, 62, 64, 67, 71, 74, 76, 79},
    {57, 60, 64, 67, 69, 71, 72, 76},
}};
inline constexpr std::array<std::int8_t, 6> CHORD_FLOW_STEPS = {-2, -1, 1, 1, 2, -1};

struct TypingPlannerState {
  std::optional<std::uint8_t> last_click;  // shared by pebble and chord_flow
  std::optional<std::uint8_t> last_accent_click;
  std::optional<float> previous_interval;  // ms between the two latest counted keys
  std::optional<Instant> last_voice_at;
  std::optional<Instant> last_melodic_at;
  std::optional<Instant> last_piano_chord_at;
  std::optional<Instant> last_key_at;
  std::unique_ptr<ScorePlayer> sequencer;
  PlannerRng rng{kTypingPlannerSeed};
  std::uint8_t chord_row = 0;
  std::int8_t chord_position = 4;
  std::uint8_t chord_counter = 0;
  std::uint8_t last_chord_note = 0;
  float key_rate = 80.0F;  // keys per minute, smoothed
  std::optional<TypingToneMode> last_mode;
  std::uint8_t streak = 0;  // steady fast keys, 0..16
  std::uint8_t accent_counter = 0;
  std::uint8_t accent_threshold = 7;
};

struct TypingKey {
  bool perched = false;  // the character sits on the input box
  std::uint64_t sequence = 0;
  bool local = false;  // typed in the program's own panel
};

[[nodiscard]] VoicePlan plan_typing_voices(TypingPlannerState& state, const TypingKey& key,
                                           const AudioRuntimeSettings& settings, bool companion_active, Instant now);

}  // namespace pemo::audio
