#include "audio/audio_settings.hpp"

namespace pemo::audio {

AudioRuntimeSettings sanitize_volumes(AudioRuntimeSettings settings) {
  settings.typing_volume = sanitize_typing_volume(settings.typing_volume);
  settings.interaction_volume = sanitize_interaction_volume(settings.interaction_volume);
  return settings;
}

}  // namespace pemo::audio
