// AudioOutput: where the audio engine's sound leaves the program. A stream on the default output
// device that pulls 16-bit PCM frames from the engine's mixer, the id of the default device (to
// notice when it changes), and a fallback path that plays one stored WAV clip as it is. The Linux
// backend (linux/) uses PulseAudio with ALSA as the fallback; the simulated sinks (sim/) record
// what they are given. Having no device at all is a normal state, never an error that stops anything.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pemo::platform {

struct PcmFormat {
  std::uint32_t sample_rate = 44'100;
  std::uint16_t channels = 1;
};

// Fills `frames` (interleaved signed 16-bit samples, a whole number of frames) with what should
// sound next. Called on the stream's own thread; must not block for long.
using PcmRender = std::function<void(std::span<std::int16_t> frames)>;

// One open stream. Destroying it stops the pulls and closes the device.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // False once the device under the stream has gone (unplugged, server ended).
  [[nodiscard]] virtual bool alive() const = 0;
};

using WavBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Opens a stream on the current default device; the error's text otherwise.
  [[nodiscard]] virtual std::expected<std::unique_ptr<AudioStream>, std::string> open_default(const PcmFormat& format,
                                                                                              PcmRender render) = 0;
  // The id of the current default output device, none when there is none or it cannot be read.
  [[nodiscard]] virtual std::optional<std::string> default_device_id() = 0;
  // The fallback path: plays one whole WAV clip as stored, without waiting; a newer clip
  // replaces one that is still playing. The player holds the bytes while it reads them.
  virtual void play_fallback(WavBytes wav) = 0;
};

}  // namespace pemo::platform
