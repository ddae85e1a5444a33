#include "shell/audio_link.hpp"

#include "audio/audio_command.hpp"

namespace pemo::shell {

audio::AudioRuntimeSettings runtime_audio_settings(const prefs::AudioSettings& settings) {
  audio::AudioRuntimeSettings runtime;
  runtime.typing_volume = settings.typing_volume;
  runtime.interaction_volume = settings.interaction_volume;
  runtime.piano_piece = settings.piano_piece;
  runtime.typing_tone_mode = settings.typing_tone_mode;
  runtime.enabled = settings.enabled;
  runtime.typing_sound_enabled = settings.typing_sound_enabled;
  runtime.stream_sound_enabled = settings.stream_sound_enabled;
  return audio::sanitize_volumes(runtime);
}

void send_audio_settings(const state::App& app, const prefs::AudioSettings& settings) {
  app.state.audio_sender.send(audio::ApplySettings{runtime_audio_settings(settings)});
}

}  // namespace pemo::shell
