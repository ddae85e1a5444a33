#include "audio/wav_clip.hpp"

#include <cstring>
#include <string_view>

#include "audio/pitch_shift.hpp"

namespace pemo::audio {

namespace {

[[nodiscard]] std::uint32_t read_le(std::span<const std::uint8_t> bytes, std::size_t at, unsigned width) {
  std::uint32_t value = 0;
  for (unsigned i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8U * i);
  return value;
}

[[nodiscard]] bool tag_at(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view tag) {
  return at + tag.size() <= bytes.size() && std::memcmp(bytes.data() + at, tag.data(), tag.size()) == 0;
}

struct Format {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
};

}  // namespace

// Walks the chunks, so a clip with extra chunks before its data still decodes.
std::optional<DecodedClip> decode_wav_clip(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || !tag_at(bytes, 0, "RIFF") || !tag_at(bytes, 8, "WAVE")) return std::nullopt;
  std::optional<Format> format;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t size = read_le(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    const std::size_t available = bytes.size() - body;
    if (tag_at(bytes, at, "fmt ")) {
      if (size < 16 || available < 16) return std::nullopt;
      if (read_le(bytes, body, 2) != 1 || read_le(bytes, body + 14, 2) != 16) return std::nullopt;
      format = Format{static_cast<std::uint16_t>(read_le(bytes, body + 2, 2)), read_le(bytes, body + 4, 4)};
    } else if (tag_at(bytes, at, "data")) {
      if (!format || format->channels == 0 || format->sample_rate == 0) return std::nullopt;
      const std::size_t length = std::min<std::size_t>(size, available);
      const std::size_t frame = 2U * format->channels;
      auto samples = pcm16_frames_to_f32(bytes.subspan(body, length - length % frame), 2);
      return DecodedClip{std::make_shared<const std::vector<float>>(std::move(samples)),
                         std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()),
                         format->sample_rate, format->channels};
    }
    if (available < size) break;
    at = body + size + (size & 1U);
  }
  return std::nullopt;
}

}  // namespace pemo::audio
