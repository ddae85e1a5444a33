// A simulated audio device that keeps what it plays as a WAV file: a recording device whose
// pulled frames are saved on request, to listen to a scripted session afterwards.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "doubles/recording_audio_output.hpp"

namespace pemo::doubles {

class WavFileAudioOutput final : public platform::AudioOutput {
 public:
  explicit WavFileAudioOutput(std::filesystem::path target) : target_(std::move(target)) {}

  [[nodiscard]] RecordingAudioOutput& device() { return device_; }
  // Pulls frames from the open stream, as the device would.
  void render(std::size_t frames) { (void)device_.render(frames); }
  // Writes everything pulled so far as one 16-bit PCM WAV file (atomically).
  [[nodiscard]] std::expected<void, std::string> save() const;

  [[nodiscard]] std::expected<std::unique_ptr<platform::AudioStream>, std::string> open_default(
      const platform::PcmFormat& format, platform::PcmRender render) override {
    return device_.open_default(format, std::move(render));
  }
  [[nodiscard]] std::optional<std::string> default_device_id() override { return device_.default_device_id(); }
  void play_fallback(platform::WavBytes wav) override { device_.play_fallback(std::move(wav)); }

 private:
  std::filesystem::path target_;
  RecordingAudioOutput device_;
};

}  // namespace pemo::doubles
