// The audio thread's copy of the user's sound settings, and the tone modes and piano pieces they
// name. Every builder of the record runs sanitize_volumes on it; the thread trusts it as given.
#pragma once

#include <cstdint>

namespace pemo::audio {

// A volume or gain at or below this is silence: nothing is played for it.
inline constexpr float kInaudible = 0.001F;

enum class TypingToneMode : std::uint8_t { pebble = 0, piano = 1, music_box = 2, chord_flow = 3 };

// 0..16 are the built-in pieces; auto_cycle walks them all.
enum class PianoPieceId : std::uint8_t {
  fur_elise = 0,
  turkish_march,
  minuet_in_g,
  spring_vivaldi,
  la_campanella,
  moonlight,
  clair_de_lune,
  chopin_nocturne,
  gymnopedie_no1,
  traumerei,
  canon_in_d,
  swan_lake,
  liebestraum,
  greensleeves,
  ode_to_joy,
  hungarian_dance_5,
  twinkle_variations,
  auto_cycle,
};

inline constexpr std::uint8_t kPieceCount = 17;  // built-in pieces, auto_cycle not counted
inline constexpr float kDefaultTypingVolume = 0.42F;
inline constexpr float kDefaultInteractionVolume = 0.58F;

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

// A volume that is not finite becomes its default; a finite one is clamped to 0..1. The stored
// preferences keep their volumes by the same rule.
[[nodiscard]] float sanitize_typing_volume(float volume);
[[nodiscard]] float sanitize_interaction_volume(float volume);
[[nodiscard]] AudioRuntimeSettings sanitize_volumes(AudioRuntimeSettings settings);

}  // namespace pemo::audio
