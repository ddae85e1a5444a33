#include "audio/voice_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace pemo::audio {

namespace {

// The source frame `frame` folded to one channel; silence past the end.
[[nodiscard]] float source_frame(const MixSource& source, std::size_t frame) {
  const std::vector<float>& s = *source.samples;
  const std::size_t at = frame * source.channels;
  if (at + source.channels > s.size()) return 0.0F;
  float sum = 0;
  for (std::size_t c = 0; c < source.channels; ++c) sum += s[at + c];
  return sum / static_cast<float>(source.channels);
}

// Adds one voice into `mix`; false once it has played to its end.
[[nodiscard]] bool mix_voice(auto& voice, std::span<float> mix) {
  const std::size_t frames_in_clip = voice.source.samples->size() / voice.source.channels;
  for (float& out : mix) {
    const auto whole = static_cast<std::size_t>(voice.position);
    if (whole >= frames_in_clip) return false;
    const auto frac = static_cast<float>(voice.position - static_cast<double>(whole));
    const float a = source_frame(voice.source, whole);
    const float b = source_frame(voice.source, whole + 1);
    out += voice.source.volume * (a + (b - a) * frac);
    voice.position += voice.step;
  }
  return static_cast<std::size_t>(voice.position) < frames_in_clip;
}

}  // namespace

void VoiceMixer::add(const MixSource& source) {
  if (!source.samples || source.samples->empty() || source.channels == 0 || source.sample_rate == 0) return;
  const double step = static_cast<double>(source.speed) * source.sample_rate / format_.sample_rate;
  (void)voices_.write_or_skip([&](std::vector<Voice>& voices) { voices.push_back({source, 0.0, step}); });
}

void VoiceMixer::render(std::span<std::int16_t> frames) {
  const std::size_t channels = std::max<std::size_t>(format_.channels, 1);
  const std::size_t count = frames.size() / channels;
  std::vector<float> mix(count, 0.0F);
  (void)voices_.write_or_skip(
      [&](std::vector<Voice>& voices) { std::erase_if(voices, [&](Voice& voice) { return !mix_voice(voice, mix); }); });
  for (std::size_t i = 0; i < count; ++i) {
    const auto value = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -1.0F, 1.0F) * 32767.0F));
    for (std::size_t c = 0; c < channels; ++c) frames[i * channels + c] = value;
  }
  std::fill(frames.begin() + static_cast<std::ptrdiff_t>(count * channels), frames.end(), std::int16_t{0});
}

}  // namespace pemo::audio
