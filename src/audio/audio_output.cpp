#include "audio/audio_output.hpp"

#include <algorithm>
#include <utility>

#include "core/diagnostics.hpp"
#include "platform/wav_format.hpp"

namespace pemo::audio {

namespace {

constexpr platform::PcmFormat kMixFormat{platform::kClipSampleRate, 1};

}  // namespace

AudioOutput::AudioOutput(platform::AudioOutput& device, const core::Clock& clock, AudioBanks banks)
    : device_(device), clock_(clock), banks_(std::move(banks)) {
  const Instant t0 = clock_.monotonic_ns();
  stream_ = open_default_output_stream(true);
  endpoint_id_ = device_.default_device_id();
  last_open_attempt_ = t0;
  last_endpoint_check_ = t0;
}

std::optional<AudioOutput::OpenStream> AudioOutput::open_default_output_stream(bool log_failure) {
  auto mixer = std::make_shared<VoiceMixer>(kMixFormat);
  auto opened = device_.open_default(kMixFormat, [mixer](std::span<std::int16_t> frames) { mixer->render(frames); });
  if (!opened) {
    // Said once while the device stays away, not at every reopening or cue.
    if (log_failure && !absence_said_) core::diagnostic("Audio", "OutputStream::try_default failed: " + opened.error());
    absence_said_ = absence_said_ || log_failure;
    return std::nullopt;
  }
  if (std::exchange(absence_said_, false)) core::diagnostic("Audio", "the output device is back; sounds play again");
  return OpenStream{std::move(mixer), std::move(*opened)};
}

VoiceMixer* AudioOutput::ensure_output_stream() {
  const Instant now = clock_.monotonic_ns();
  if (elapsed(now, last_endpoint_check_) >= kEndpointCheckEvery) {
    last_endpoint_check_ = now;
    std::optional<std::string> id = device_.default_device_id();
    if (id != endpoint_id_) {
      endpoint_id_ = std::move(id);
      stream_.reset();
      if (endpoint_id_) {
        stream_ = open_default_output_stream(true);
        last_open_attempt_ = now;
      }
    }
  }
  if (!stream_ && elapsed(now, last_open_attempt_) >= kReopenEvery) {
    last_open_attempt_ = now;
    stream_ = open_default_output_stream(true);
  }
  return stream_ ? stream_->mixer.get() : nullptr;
}

bool AudioOutput::add_voice_to_mixer(const InstrumentBank& bank, std::uint64_t index, float gain, float rate) {
  const DecodedClip* clip = bank.clip_at(index);
  if (clip == nullptr || gain <= kInaudible) return true;
  if (!stream_->stream->alive()) return false;
  const float speed = bank.rate_variable ? std::clamp(rate, 0.5F, 2.0F) : 1.0F;
  stream_->mixer->add({clip->samples, clip->sample_rate, clip->channels, speed, std::min(gain, 1.0F)});
  return true;
}

void AudioOutput::reopen_after_refusal() {
  stream_.reset();
  stream_ = open_default_output_stream(false);
}

void AudioOutput::play_voice(Instrument instrument, std::uint64_t index, float gain, float rate) {
  const float g = std::clamp(gain, 0.0F, kVoiceGainCap);
  if (!(g > kInaudible)) return;
  if (ensure_output_stream() == nullptr) {
    play_fallback(select_bank_clip(instrument, index));
    return;
  }
  const bool note_bank = instrument == Instrument::bell || instrument == Instrument::piano;
  if (add_voice_to_mixer(banks_.for_instrument(instrument), index, g, note_bank ? 1.0F : rate)) return;
  reopen_after_refusal();
  if (!stream_) play_fallback(select_bank_clip(instrument, index));
}

void AudioOutput::play_cue_clip(CueId cue, const AudioRuntimeSettings& settings) {
  const std::size_t slot = static_cast<std::size_t>(cue) - kFirstClipCue;
  if (slot >= banks_.cues.size()) return;
  static constexpr std::array<float, 11> kCueGains = {1.00F, 0.76F, 0.82F, 0.88F, 0.88F, 0.84F,
                                                      0.92F, 0.86F, 1.00F, 1.00F, 1.00F};
  const InstrumentBank& bank = banks_.cues[slot];
  const DecodedClip* clip = bank.clip_at(0);
  const platform::WavBytes wav = clip != nullptr ? clip->wav : nullptr;
  if (ensure_output_stream() == nullptr) {
    if (settings.interaction_volume > kInaudible) play_fallback(wav);
    return;
  }
  if (add_voice_to_mixer(bank, 0, settings.interaction_volume * kCueGains[slot], 1.0F)) return;
  reopen_after_refusal();
  // Like a refused voice, a refused cue is not lost when no stream could be reopened.
  if (!stream_) play_fallback(wav);
}

platform::WavBytes AudioOutput::select_bank_clip(Instrument instrument, std::uint64_t index) const {
  const DecodedClip* clip = banks_.for_instrument(instrument).clip_at(index);
  return clip != nullptr ? clip->wav : nullptr;
}

void AudioOutput::play_fallback(const platform::WavBytes& wav) {
  if (!wav || wav->size() < platform::kWavHeaderBytes) return;
  device_.play_fallback(wav);
}

std::unique_ptr<AudioOutput> init_audio_output(platform::AudioOutput& device, const core::Clock& clock) {
  AudioBanks banks = decode_builtin_banks();
  return std::make_unique<AudioOutput>(device, clock, std::move(banks));
}

}  // namespace pemo::audio
