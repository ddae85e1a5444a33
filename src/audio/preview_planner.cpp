#include "audio/preview_planner.hpp"

#include <algorithm>

#include "audio/score_player.hpp"

namespace pemo::audio {

namespace {

// The moonlight preview skips its six-note introduction.
constexpr std::size_t kMoonlightOffset = 6;

[[nodiscard]] const ScoreNote* preview_note(PianoPieceId piece, std::span<const ScoreNote> notes, std::uint8_t step) {
  if (notes.empty()) return nullptr;
  std::size_t h = std::min<std::size_t>(notes.size(), 6);
  std::size_t offset = 0;
  if (piece == PianoPieceId::moonlight && notes.size() >= 12) {
    offset = kMoonlightOffset;
    h = 6;
  }
  return &notes[offset + (step % h)];
}

[[nodiscard]] VoicePlan piano_preview(const ScoreNote& note) {
  const float gain = note.gains.empty() ? 0.988F : note.gains[0] * 1.04F;
  VoicePlan plan{PlannedVoice{Instrument::piano, piano_index(note.notes[0]), gain, 1.0F}, std::nullopt, std::nullopt};
  if (note.notes.size() >= 2) plan.secondary = PlannedVoice{Instrument::piano, piano_index(note.notes[1]), 0.52F, 1.0F};
  return plan;
}

[[nodiscard]] VoicePlan music_box_preview(const ScoreNote& note) {
  int folded = note.notes[0];
  while (folded < 60) folded += 12;
  while (folded > 84) folded -= 12;
  const float gain = note.gains.empty() ? 0.969F : note.gains[0] * 1.02F;
  return {PlannedVoice{Instrument::bell, static_cast<std::uint64_t>(folded - kBellLowestNote), gain, 1.0F},
          std::nullopt, std::nullopt};
}

[[nodiscard]] VoicePlan pebble_preview(std::uint8_t step) {
  const auto d = static_cast<std::uint8_t>(step % 4);
  const float rate = 0.985F + 0.012F * static_cast<float>(d);
  if (d == 3) return {PlannedVoice{Instrument::pebble_accent, 0, 0.96F, rate}, std::nullopt, std::nullopt};
  return {PlannedVoice{Instrument::pebble, 2U * d, 0.96F, rate}, std::nullopt, std::nullopt};
}

[[nodiscard]] VoicePlan chord_flow_preview(std::uint8_t step) {
  const auto d = static_cast<std::uint8_t>(step % 4);
  const std::uint8_t note = PREVIEW_CHORD_NOTES[d];
  return {PlannedVoice{Instrument::bell, static_cast<std::uint64_t>(note - kBellLowestNote), 0.95F, 1.0F},
          PlannedVoice{Instrument::pebble, d == 3 ? 0U : 2U * d, 0.32F, 1.0F}, std::nullopt};
}

}  // namespace

VoicePlan preview_voice_from_notes(TypingToneMode mode, PianoPieceId piece, std::span<const ScoreNote> notes,
                                   std::uint8_t step) {
  switch (mode) {
    case TypingToneMode::pebble:
      return pebble_preview(step);
    case TypingToneMode::chord_flow:
      return chord_flow_preview(step);
    case TypingToneMode::piano:
    case TypingToneMode::music_box: {
      const ScoreNote* note = preview_note(piece, notes, step);
      if (note == nullptr || note->notes.empty()) return pebble_preview(step);
      return mode == TypingToneMode::piano ? piano_preview(*note) : music_box_preview(*note);
    }
  }
  return pebble_preview(step);
}

VoicePlan preview_voice_for_step(TypingToneMode mode, PianoPieceId piece, std::uint8_t step) {
  const PianoPieceId read = piece == PianoPieceId::auto_cycle ? PianoPieceId::fur_elise : piece;
  return preview_voice_from_notes(mode, piece, library_piece(read), step);
}

}  // namespace pemo::audio
