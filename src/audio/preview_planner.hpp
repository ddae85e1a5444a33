// The preview planner: the voice of one step of a tone-mode preview. Stateless and never silent.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "audio/audio_settings.hpp"
#include "audio/score_note.hpp"
#include "audio/voice_plan.hpp"

namespace pemo::audio {

inline constexpr std::array<std::uint8_t, 4> PREVIEW_CHORD_NOTES = {65, 69, 72, 76};

[[nodiscard]] VoicePlan preview_voice_for_step(TypingToneMode mode, PianoPieceId piece, std::uint8_t step);

// The same over a given note list (the piece's notes from the library).
[[nodiscard]] VoicePlan preview_voice_from_notes(TypingToneMode mode, PianoPieceId piece,
                                                 std::span<const ScoreNote> notes, std::uint8_t step);

}  // namespace pemo::audio
