// The canonical 44-byte header of a 16-bit PCM WAV clip, as every built-in clip carries it.
// Header-only so the build-time sound generator writes clips with the same code; in the platform
// seam because the simulated audio output writes what it is given as such a clip too.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pemo::platform {

inline constexpr std::size_t kWavHeaderBytes = 44;
inline constexpr std::uint32_t kClipSampleRate = 44'100;

inline void append_le(std::vector<std::uint8_t>& out, std::uint32_t value, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8U * i)) & 0xFFU));
}

inline void append_tag(std::vector<std::uint8_t>& out, std::string_view tag) {
  for (const char c : tag) out.push_back(static_cast<std::uint8_t>(c));
}

// A whole clip: header, then the interleaved samples as signed 16-bit little-endian.
[[nodiscard]] inline std::vector<std::uint8_t> pcm16_wav(std::span<const std::int16_t> samples,
                                                         std::uint32_t sample_rate, std::uint16_t channels = 1) {
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(kWavHeaderBytes + data_bytes);
  append_tag(out, "RIFF");
  append_le(out, data_bytes + 36, 4);
  append_tag(out, "WAVE");
  append_tag(out, "fmt ");
  append_le(out, 16, 4);
  append_le(out, 1, 2);  // PCM
  append_le(out, channels, 2);
  append_le(out, sample_rate, 4);
  append_le(out, sample_rate * 2U * channels, 4);
  append_le(out, 2U * channels, 2);  // bytes per frame
  append_le(out, 16, 2);
  append_tag(out, "data");
  append_le(out, data_bytes, 4);
  for (const std::int16_t s : samples) append_le(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

}  // namespace pemo::platform
