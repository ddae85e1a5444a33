#include "audio/audio_engine.hpp"

#include <system_error>
#include <thread>
#include <utility>

#include "audio/audio_thread.hpp"
#include "core/run_caught.hpp"
#include "core/thread_name.hpp"

namespace pemo::audio {

namespace {

[[nodiscard]] std::vector<TimedCue> evenly_spaced(std::size_t steps, std::uint32_t gap_ms, const InteractionCue& cue) {
  std::vector<TimedCue> out;
  for (std::size_t i = 0; i < steps; ++i) {
    InteractionCue step = cue;
    step.arg = static_cast<std::uint8_t>(i);
    out.push_back({i == 0 ? 0 : gap_ms, step});
  }
  return out;
}

}  // namespace

AudioEngine::AudioEngine(AudioSender sender, std::jthread thread)
    : sender_(std::move(sender)), thread_(std::move(thread)) {}

void AudioEngine::stop() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

AudioEngine start_audio_engine(const AudioRuntimeSettings& settings, bool companion_active,
                               std::shared_ptr<platform::AudioOutput> device, const core::Clock& clock) {
  AudioChannel channel = make_audio_channel();
  AudioSender sender = std::move(channel.sender);
  std::jthread thread;
  try {
    thread = std::jthread([receiver = std::move(channel.receiver), start = sanitize_volumes(settings), companion_active,
                           device = std::move(device), &clock](const std::stop_token& stop) mutable {
      core::name_current_thread("pemo-audio");
      const std::stop_callback wake(stop, [&receiver] { receiver.close(); });
      // A start that fails leaves the program silent: the receiver goes and sends go nowhere.
      core::run_caught("the audio thread", [&] {
        AudioThread audio(start, companion_active, init_audio_output(*device, clock), clock);
        run_audio_loop(receiver, audio);
      });
    });
  } catch (const std::system_error&) {}
  return AudioEngine(std::move(sender), std::move(thread));
}

std::vector<TimedCue> tone_preview_steps(TypingToneMode mode, std::optional<PianoPieceId> piece) {
  const bool melodic = mode == TypingToneMode::piano || mode == TypingToneMode::music_box;
  const auto piece_byte = static_cast<std::uint8_t>(piece.value_or(PianoPieceId::fur_elise));
  const InteractionCue cue{CueId::tone_preview_step, 0, pack_param(piece_byte, static_cast<std::uint8_t>(mode)), 0};
  return melodic ? evenly_spaced(6, 108, cue) : evenly_spaced(4, 88, cue);
}

std::vector<TimedCue> magic_chime_steps() { return evenly_spaced(4, 56, {CueId::magic_chime_step, 0, 0, 0}); }

void send_tone_mode_preview(const AudioSender& sender, TypingToneMode mode, std::optional<PianoPieceId> piece) {
  sender.send(play_timed_cues(tone_preview_steps(mode, piece)));
}

void send_magic_chime(const AudioSender& sender) { sender.send(play_timed_cues(magic_chime_steps())); }

}  // namespace pemo::audio
