// The bodies of the two sound commands the pages call. Neither rejects a name it does not know:
// it does nothing and answers done.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "audio/audio_channel.hpp"

namespace pemo::audio {

// `cue`: a cue name such as "pet_pat" or "typing_key_local"; a known one is sent to the audio thread.
[[nodiscard]] std::expected<void, std::string> play_interaction_sfx(const AudioSender& sender, std::string_view cue);

// `mode`: a tone mode name; `piano_piece`: a piece name (unknown or absent: the first piece).
// The preview plays on its own thread after the answer.
[[nodiscard]] std::expected<void, std::string> preview_typing_tone_mode(const AudioSender& sender,
                                                                        std::string_view mode,
                                                                        std::optional<std::string_view> piano_piece);

}  // namespace pemo::audio
