// The sound choices the user's preferences name: typing tone modes, piano pieces, their spellings
// and the default volumes. Header-only, with no engine behind it: the preferences read and write
// these without linking the audio engine.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace pemo::audio {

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

inline constexpr std::array<std::string_view, 4> kTypingToneModeNames = {"pebble", "piano", "music_box", "chord_flow"};

inline constexpr std::array<std::string_view, 18> kPianoPieceNames = {
    "fur_elise",     "turkish_march",   "minuet_in_g",    "spring_vivaldi",    "la_campanella",      "moonlight",
    "clair_de_lune", "chopin_nocturne", "gymnopedie_no1", "traumerei",         "canon_in_d",         "swan_lake",
    "liebestraum",   "greensleeves",    "ode_to_joy",     "hungarian_dance_5", "twinkle_variations", "auto_cycle"};

inline std::span<const std::string_view> enum_names(std::type_identity<TypingToneMode>) { return kTypingToneModeNames; }
inline std::span<const std::string_view> enum_names(std::type_identity<PianoPieceId>) { return kPianoPieceNames; }

inline constexpr float kDefaultTypingVolume = 0.42F;
inline constexpr float kDefaultInteractionVolume = 0.58F;

// A volume that is not finite becomes its default; a finite one is clamped to 0..1. The stored
// preferences keep their volumes by the same rule.
[[nodiscard]] inline float sanitize_volume(float value, float fallback) {
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, 0.0F, 1.0F);
}
[[nodiscard]] inline float sanitize_typing_volume(float volume) {
  return sanitize_volume(volume, kDefaultTypingVolume);
}
[[nodiscard]] inline float sanitize_interaction_volume(float volume) {
  return sanitize_volume(volume, kDefaultInteractionVolume);
}

}  // namespace pemo::audio
