// ALSA output: the fallback path (plays one stored WAV clip at a time, a newer clip replacing the
// one still playing) and, where no sound server runs, a stream that pulls frames from the
// engine's mixer on its own thread.
#pragma once

#include <memory>
#include <string>

#include "platform/audio_output.hpp"

namespace pemo::platform::audio_out {

class AlsaOutput final : public AudioOutput {
 public:
  // `device` is an ALSA PCM name; "default" follows the system's configuration.
  explicit AlsaOutput(std::string device = "default");
  ~AlsaOutput() override;
  AlsaOutput(const AlsaOutput&) = delete;
  AlsaOutput& operator=(const AlsaOutput&) = delete;

  [[nodiscard]] std::expected<std::unique_ptr<AudioStream>, std::string> open_default(const PcmFormat& format,
                                                                                      PcmRender render) override;
  // ALSA has no notion of a default that moves: the configured device name.
  [[nodiscard]] std::optional<std::string> default_device_id() override;
  void play_fallback(WavBytes wav) override;

  struct ClipPlayer;

 private:
  std::string device_;
  std::unique_ptr<ClipPlayer> player_;
};

}  // namespace pemo::platform::audio_out
