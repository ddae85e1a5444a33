// Pitch shifting of a stored clip by resampling: the note banks are rendered from a few root
// clips this way, once, when the audio thread starts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pemo::audio {

// A new clip sounding `ratio` times higher at the input's sample rate (so also shorter), at
// most 0.38 s long. The input must have the canonical 44-byte header; it is not walked.
// Returned as an exact copy: clips of at most 75 bytes, ratios within 1e-6 of 1, a ratio that is
// not a positive number, and sample rates below 169 Hz (too low for the 64-sample minimum).
[[nodiscard]] std::vector<std::uint8_t> pitch_shift_wav(std::span<const std::uint8_t> clip, double ratio);

// One float per whole frame of `frame_bytes` (at least 2): the frame's first two bytes as a
// signed 16-bit little-endian sample over 32,768. A trailing partial frame is ignored.
[[nodiscard]] std::vector<float> pcm16_frames_to_f32(std::span<const std::uint8_t> pcm, std::size_t frame_bytes);

}  // namespace pemo::audio
