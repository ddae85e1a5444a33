// A simulated audio device for tests: the test decides whether a default device exists and what
// it is called, pulls frames from the open stream by hand, can pull the plug on a stream, and
// sees every clip sent down the fallback path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/guarded.hpp"
#include "platform/audio_output.hpp"

namespace pemo::doubles {

class RecordingAudioOutput final : public platform::AudioOutput {
 public:
  // Starts with a default device named "sim-default".
  RecordingAudioOutput();
  ~RecordingAudioOutput() override;
  RecordingAudioOutput(const RecordingAudioOutput&) = delete;
  RecordingAudioOutput& operator=(const RecordingAudioOutput&) = delete;

  // None: no output device at all (opening fails, the id reads as none).
  void set_default_device(std::optional<std::string> id);
  // The device under every open stream goes away; the default id stays as it is.
  void unplug_streams();

  // Pulls `frames` frames from the newest open stream that is alive (silence when none) and
  // keeps them in the recording.
  [[nodiscard]] std::vector<std::int16_t> render(std::size_t frames);
  [[nodiscard]] std::vector<std::int16_t> recorded() const;
  [[nodiscard]] std::size_t streams_opened() const;
  [[nodiscard]] std::size_t streams_open() const;
  [[nodiscard]] std::size_t open_failures() const;
  [[nodiscard]] std::size_t device_id_reads() const;
  [[nodiscard]] std::vector<platform::WavBytes> fallback_clips() const;
  [[nodiscard]] std::optional<platform::PcmFormat> stream_format() const;

  [[nodiscard]] std::expected<std::unique_ptr<platform::AudioStream>, std::string> open_default(
      const platform::PcmFormat& format, platform::PcmRender render) override;
  [[nodiscard]] std::optional<std::string> default_device_id() override;
  void play_fallback(platform::WavBytes wav) override;

  struct StreamSlot;
  struct State;

 private:
  std::shared_ptr<core::Guarded<State>> state_;
};

}  // namespace pemo::doubles
