// What the shell sends the audio thread: the user's sound settings as the thread's runtime copy.
#pragma once

#include "audio/audio_settings.hpp"
#include "prefs/user_preferences.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell {

// Tone mode and piece travel as their indices; volumes are sanitised on the way.
[[nodiscard]] audio::AudioRuntimeSettings runtime_audio_settings(const prefs::AudioSettings& settings);
void send_audio_settings(const state::App& app, const prefs::AudioSettings& settings);

}  // namespace pemo::shell
