// Attaches the command bodies of one area to the dispatcher, bound to the running application.
#pragma once

#include "ipc/dispatcher.hpp"
#include "prefs/preferences_context.hpp"
#include "prompt/chat_client.hpp"
#include "shell/app.hpp"

namespace pemo::shell::commands {

void attach_activity_bodies(ipc::Dispatcher& d, App& app);
void attach_preference_bodies(ipc::Dispatcher& d, App& app);
void attach_update_settings_bodies(ipc::Dispatcher& d, App& app);
void attach_update_bodies(ipc::Dispatcher& d, App& app);
void attach_agent_bodies(ipc::Dispatcher& d, App& app);
void attach_sound_bodies(ipc::Dispatcher& d, App& app);
void attach_prompt_bodies(ipc::Dispatcher& d, App& app);
void attach_companion_bodies(ipc::Dispatcher& d, App& app);
void attach_window_bodies(ipc::Dispatcher& d, App& app);
void attach_perch_bodies(ipc::Dispatcher& d, App& app);
void attach_shortcut_bodies(ipc::Dispatcher& d, App& app);
void attach_magic_bodies(ipc::Dispatcher& d, App& app);

// How a model request is made: the application's clock, and its stop, which ends a request in
// flight at once.
[[nodiscard]] prompt::ChatClientOptions client_options(const App& app);

// The preferences as the preference commands see them: record, on-disk flag, vault, clock, events.
[[nodiscard]] prefs::PreferencesContext preferences_context(App& app);

}  // namespace pemo::shell::commands
