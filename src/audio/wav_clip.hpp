// Decoding a 16-bit PCM WAV clip into samples the mixer plays, keeping the bytes for the
// fallback path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio_output.hpp"

namespace pemo::audio {

struct DecodedClip {
  std::shared_ptr<const std::vector<float>> samples;  // interleaved by channel
  platform::WavBytes wav;                             // as stored, for the fallback player
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
};

// None when the bytes are not a 16-bit PCM WAV file with at least one channel and a rate.
[[nodiscard]] std::optional<DecodedClip> decode_wav_clip(std::span<const std::uint8_t> bytes);

}  // namespace pemo::audio
