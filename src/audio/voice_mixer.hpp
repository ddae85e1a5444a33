// Our mixer: sums the voices that are sounding into 16-bit PCM for the output stream, each voice
// with its own playback speed and volume. The audio thread adds voices; the stream's own thread
// pulls frames.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/guarded.hpp"
#include "platform/audio_output.hpp"

namespace pemo::audio {

struct MixSource {
  std::shared_ptr<const std::vector<float>> samples;  // shared, never changed
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 1;
  float speed = 1;   // 0.5..2.0
  float volume = 1;  // 0..1
};

class VoiceMixer {
 public:
  explicit VoiceMixer(platform::PcmFormat format) : format_(format) {}

  void add(const MixSource& source);
  // Fills whole frames of the output format; silence when nothing sounds.
  void render(std::span<std::int16_t> frames);
  [[nodiscard]] std::size_t sounding() {
    return voices_.read_or(std::size_t{0}, [](const auto& v) { return v.size(); });
  }
  [[nodiscard]] const platform::PcmFormat& format() const { return format_; }

 private:
  struct Voice {
    MixSource source;
    double position = 0;  // in source frames
    double step = 1;      // source frames per output frame
  };
  platform::PcmFormat format_;
  core::Guarded<std::vector<Voice>> voices_;
};

}  // namespace pemo::audio
