// PulseAudio output, the primary path: a low-latency playback stream on the default sink whose
// frames our mixer renders when the server asks for them, the default sink's name kept current
// through server change events, and the ALSA player as the fallback path.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/audio_output.hpp"

namespace pemo::platform::audio_out {

struct PulseOptions {
  std::string application = "Pemo Desk Buddy";
  std::optional<std::string> server;  // none: the user's own server
  unsigned target_latency_us = 10'000;
  unsigned request_us = 2'500;  // how much the server asks for at a time
};

class PulseOutput final : public AudioOutput {
 public:
  PulseOutput(PulseOptions options, std::shared_ptr<AudioOutput> fallback);
  ~PulseOutput() override;
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  [[nodiscard]] std::expected<std::unique_ptr<AudioStream>, std::string> open_default(const PcmFormat& format,
                                                                                      PcmRender render) override;
  [[nodiscard]] std::optional<std::string> default_device_id() override;
  void play_fallback(WavBytes wav) override;

  struct Connection;

 private:
  PulseOptions options_;
  std::shared_ptr<AudioOutput> fallback_;
  std::shared_ptr<Connection> connection_;  // shared with its streams
};

}  // namespace pemo::platform::audio_out
