// The sound-producing end of the audio thread: plays voices and cue clips through our mixer on a
// stream of the default device, follows default-device changes, reopens a lost stream, and
// falls back to the device's fallback path while no stream is open. Used by the audio thread alone.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "audio/audio_command.hpp"
#include "audio/audio_settings.hpp"
#include "audio/audio_time.hpp"
#include "audio/instrument_bank.hpp"
#include "audio/voice_mixer.hpp"
#include "core/clock.hpp"
#include "platform/audio_output.hpp"

namespace pemo::audio {

inline constexpr Nanos kEndpointCheckEvery = ms(600);
inline constexpr Nanos kReopenEvery = ms(1500);
inline constexpr float kVoiceGainCap = 0.9F;

class AudioOutput {
 public:
  // Opens the stream and notes the default device; `banks` are already decoded.
  AudioOutput(platform::AudioOutput& device, const core::Clock& clock, AudioBanks banks);

  void play_voice(Instrument instrument, std::uint64_t index, float gain, float rate);
  // The caller has checked `enabled` and that the interaction volume is audible.
  void play_cue_clip(CueId cue, const AudioRuntimeSettings& settings);

 private:
  struct OpenStream {
    std::shared_ptr<VoiceMixer> mixer;
    std::unique_ptr<platform::AudioStream> stream;
  };

  [[nodiscard]] VoiceMixer* ensure_output_stream();
  [[nodiscard]] std::optional<OpenStream> open_default_output_stream(bool log_failure);
  [[nodiscard]] bool add_voice_to_mixer(const InstrumentBank& bank, std::uint64_t index, float gain, float rate);
  // A refused sound: the device is gone; one immediate reopening, without a log line.
  void reopen_after_refusal();
  void play_fallback(const platform::WavBytes& wav);
  [[nodiscard]] platform::WavBytes select_bank_clip(Instrument instrument, std::uint64_t index) const;

  platform::AudioOutput& device_;
  const core::Clock& clock_;
  AudioBanks banks_;
  std::optional<OpenStream> stream_;
  std::optional<std::string> endpoint_id_;
  Instant last_open_attempt_ = 0;
  Instant last_endpoint_check_ = 0;
  bool absence_said_ = false;  // the missing device has had its one line
};

// The output as the audio thread starts it: both note banks rendered, every clip decoded.
[[nodiscard]] std::unique_ptr<AudioOutput> init_audio_output(platform::AudioOutput& device, const core::Clock& clock);

}  // namespace pemo::audio
