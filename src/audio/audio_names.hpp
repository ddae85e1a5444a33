// The text names through which commands and preferences name cues, typing tone modes and piano
// pieces. Every parser trims Unicode white space at both ends and then compares exactly.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "audio/audio_command.hpp"
#include "audio/audio_settings.hpp"

namespace pemo::audio {

inline constexpr std::array<std::string_view, 4> kTypingToneModeNames = {"pebble", "piano", "music_box", "chord_flow"};

inline constexpr std::array<std::string_view, 18> kPianoPieceNames = {
    "fur_elise",     "turkish_march",   "minuet_in_g",    "spring_vivaldi",    "la_campanella",      "moonlight",
    "clair_de_lune", "chopin_nocturne", "gymnopedie_no1", "traumerei",         "canon_in_d",         "swan_lake",
    "liebestraum",   "greensleeves",    "ode_to_joy",     "hungarian_dance_5", "twinkle_variations", "auto_cycle"};

inline std::span<const std::string_view> enum_names(std::type_identity<TypingToneMode>) { return kTypingToneModeNames; }
inline std::span<const std::string_view> enum_names(std::type_identity<PianoPieceId>) { return kPianoPieceNames; }

[[nodiscard]] std::string_view piano_piece_name(PianoPieceId piece);

// A named cue, or none. "typing_key_local" makes one local typing key numbered from a
// process-wide counter that starts at 1.
[[nodiscard]] std::optional<InteractionCue> parse_interaction_cue(std::string_view text);
[[nodiscard]] std::optional<TypingToneMode> parse_typing_tone_mode(std::string_view text);
[[nodiscard]] std::optional<PianoPieceId> parse_piano_piece_id(std::string_view text);

}  // namespace pemo::audio
