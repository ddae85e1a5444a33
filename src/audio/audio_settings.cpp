#include "audio/audio_settings.hpp"

#include <algorithm>
#include <cmath>

namespace pemo::audio {

namespace {

[[nodiscard]] float sanitize_volume(float value, float fallback) {
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, 0.0F, 1.0F);
}

}  // namespace

float sanitize_typing_volume(float volume) { return sanitize_volume(volume, kDefaultTypingVolume); }

float sanitize_interaction_volume(float volume) { return sanitize_volume(volume, kDefaultInteractionVolume); }

AudioRuntimeSettings sanitize_volumes(AudioRuntimeSettings settings) {
  settings.typing_volume = sanitize_typing_volume(settings.typing_volume);
  settings.interaction_volume = sanitize_interaction_volume(settings.interaction_volume);
  return settings;
}

}  // namespace pemo::audio
