// The audio thread's copy of the user's sound settings. Every builder of the record runs
// sanitize_volumes on it; the thread trusts it as given.
#pragma once

#include "audio/sound_choices.hpp"

namespace pemo::audio {

// A volume or gain at or below this is silence: nothing is played for it.
inline constexpr float kInaudible = 0.001F;

struct AudioRuntimeSettings {
  float typing_volume = kDefaultTypingVolume;
  float interaction_volume = kDefaultInteractionVolume;
  PianoPieceId piano_piece = PianoPieceId::fur_elise;
  TypingToneMode typing_tone_mode = TypingToneMode::pebble;
  bool enabled = true;
  bool typing_sound_enabled = true;
  bool stream_sound_enabled = false;

  bool operator==(const AudioRuntimeSettings&) const = default;
};

// Both volumes by sanitize_typing_volume and sanitize_interaction_volume.
[[nodiscard]] AudioRuntimeSettings sanitize_volumes(AudioRuntimeSettings settings);

}  // namespace pemo::audio
