// Starting the audio engine, and the multi-step sounds (previews, the chime) sent into its
// channel as timed cues, which the audio thread plays on time itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "audio/audio_channel.hpp"
#include "audio/audio_settings.hpp"
#include "core/clock.hpp"
#include "platform/audio_output.hpp"

namespace pemo::audio {

// The running audio thread `pemo-audio` and the sender into it. The thread serves the channel
// until every sender is gone or the engine stops; stopping (or destroying the engine) drops what
// is queued and joins the thread, which closes its output.
class AudioEngine {
 public:
  AudioEngine(AudioSender sender, std::jthread thread);
  AudioEngine(AudioEngine&&) noexcept = default;
  AudioEngine& operator=(AudioEngine&&) noexcept = default;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;
  ~AudioEngine() = default;  // the thread stops and joins

  [[nodiscard]] const AudioSender& sender() const { return sender_; }
  // Asks the thread to stop without waiting; stop() also joins it.
  void request_stop() { thread_.request_stop(); }
  void stop();

 private:
  AudioSender sender_;
  std::jthread thread_;
};

// Sanitises the volumes, creates the channel and starts the thread, which renders the note banks,
// opens the output and serves the channel. The thread shares `device`; `clock` must outlive the
// engine. A thread that cannot be started is not reported: its sends go nowhere.
[[nodiscard]] AudioEngine start_audio_engine(const AudioRuntimeSettings& settings, bool companion_active,
                                             std::shared_ptr<platform::AudioOutput> device, const core::Clock& clock);

// Preview of a tone mode: 6 steps 108 ms apart for piano and music_box, else 4 steps 88 ms apart.
// No piece means the first piece.
[[nodiscard]] std::vector<TimedCue> tone_preview_steps(TypingToneMode mode, std::optional<PianoPieceId> piece);
// The magic chime: steps 0..3, 56 ms apart.
[[nodiscard]] std::vector<TimedCue> magic_chime_steps();

// Send the preview's and the chime's steps to the audio thread in one command each.
void send_tone_mode_preview(const AudioSender& sender, TypingToneMode mode, std::optional<PianoPieceId> piece);
void send_magic_chime(const AudioSender& sender);

}  // namespace pemo::audio
