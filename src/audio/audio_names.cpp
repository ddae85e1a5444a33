#include "audio/audio_names.hpp"

#include <atomic>
#include <cstdint>

#include "core/unicode.hpp"

namespace pemo::audio {

namespace {

struct NamedCue {
  std::string_view name;
  CueId id;
};

constexpr std::array<NamedCue, 13> kCueNames = {{
    {"stream_reset", CueId::stream_reset},
    {"magic_suggest", CueId::magic_suggest},
    {"pet_pat", CueId::pet_pat},
    {"pet_lift", CueId::pet_lift},
    {"pet_land", CueId::pet_land},
    {"pet_poke", CueId::pet_poke},
    {"pet_tail", CueId::pet_tail},
    {"pet_dizzy", CueId::pet_dizzy},
    {"pet_combo", CueId::pet_combo},
    {"bubble_pop", CueId::bubble_pop},
    {"panel_open", CueId::panel_open},
    {"optimize_done", CueId::optimize_done},
    {"prompt_copied", CueId::prompt_copied},
}};

constexpr std::string_view kTypingKeyLocal = "typing_key_local";

std::atomic<std::uint64_t> local_key_sequence{1};

template <class Names>
[[nodiscard]] std::optional<std::size_t> find_name(const Names& names, std::string_view text) {
  const std::string_view trimmed = core::unicode::trim(text);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == trimmed) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string_view piano_piece_name(PianoPieceId piece) { return kPianoPieceNames.at(static_cast<std::size_t>(piece)); }

std::optional<InteractionCue> parse_interaction_cue(std::string_view text) {
  const std::string_view trimmed = core::unicode::trim(text);
  if (trimmed == kTypingKeyLocal) {
    return typing_key_cue(1, false, true, local_key_sequence.fetch_add(1));
  }
  for (const NamedCue& named : kCueNames) {
    if (named.name == trimmed) return InteractionCue{named.id, 0, 0, 0};
  }
  return std::nullopt;
}

std::optional<TypingToneMode> parse_typing_tone_mode(std::string_view text) {
  const auto index = find_name(kTypingToneModeNames, text);
  if (!index) return std::nullopt;
  return static_cast<TypingToneMode>(*index);
}

std::optional<PianoPieceId> parse_piano_piece_id(std::string_view text) {
  const auto index = find_name(kPianoPieceNames, text);
  if (!index) return std::nullopt;
  return static_cast<PianoPieceId>(*index);
}

}  // namespace pemo::audio
