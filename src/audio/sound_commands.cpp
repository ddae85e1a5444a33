#include "audio/sound_commands.hpp"

#include "audio/audio_engine.hpp"
#include "audio/audio_names.hpp"

namespace pemo::audio {

std::expected<void, std::string> play_interaction_sfx(const AudioSender& sender, std::string_view cue) {
  if (const auto parsed = parse_interaction_cue(cue)) sender.send(PlayCue{*parsed});
  return {};
}

std::expected<void, std::string> preview_typing_tone_mode(const AudioSender& sender, std::string_view mode,
                                                          std::optional<std::string_view> piano_piece) {
  const auto parsed_mode = parse_typing_tone_mode(mode);
  if (!parsed_mode) return {};
  const std::optional<PianoPieceId> piece = piano_piece ? parse_piano_piece_id(*piano_piece) : std::nullopt;
  send_tone_mode_preview(sender, *parsed_mode, piece);
  return {};
}

}  // namespace pemo::audio
