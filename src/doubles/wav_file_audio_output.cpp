#include "doubles/wav_file_audio_output.hpp"

#include <vector>

#include "core/atomic_file.hpp"
#include "platform/wav_format.hpp"

namespace pemo::doubles {

std::expected<void, std::string> WavFileAudioOutput::save() const {
  const platform::PcmFormat format = device_.stream_format().value_or(platform::PcmFormat{});
  const std::vector<std::int16_t> frames = device_.recorded();
  const std::vector<std::uint8_t> wav = platform::pcm16_wav(frames, format.sample_rate, format.channels);
  const std::string bytes(wav.begin(), wav.end());
  return core::write_file_atomically(target_, bytes);
}

}  // namespace pemo::doubles
