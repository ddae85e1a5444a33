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

AudioRuntimeSettings sanitize_volumes(AudioRuntimeSettings settings) {
  settings.typing_volume = sanitize_volume(settings.typing_volume, kDefaultTypingVolume);
  settings.interaction_volume = sanitize_volume(settings.interaction_volume, kDefaultInteractionVolume);
  return settings;
}

}  // namespace pemo::audio
