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
#include "audio/sound_choices.hpp"

namespace pemo::audio {

[[nodiscard]] std::string_view piano_piece_name(PianoPieceId piece);

// A named cue, or none. "typing_key_local" makes one local typing key numbered from a
// process-wide counter that starts at 1.
[[nodiscard]] std::optional<InteractionCue> parse_interaction_cue(std::string_view text);
[[nodiscard]] std::optional<TypingToneMode> parse_typing_tone_mode(std::string_view text);
[[nodiscard]] std::optional<PianoPieceId> parse_piano_piece_id(std::string_view text);

}  // namespace pemo::audio
