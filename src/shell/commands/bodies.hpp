// Attaches the command bodies of one area to the dispatcher, bound to the running application.
#pragma once

#include "ipc/dispatcher.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell::commands {

void attach_activity_bodies(ipc::Dispatcher& d, state::App& app);
void attach_preference_bodies(ipc::Dispatcher& d, state::App& app);
void attach_update_settings_bodies(ipc::Dispatcher& d, state::App& app);
void attach_update_bodies(ipc::Dispatcher& d, state::App& app);
void attach_agent_bodies(ipc::Dispatcher& d, state::App& app);
void attach_sound_bodies(ipc::Dispatcher& d, state::App& app);
void attach_prompt_bodies(ipc::Dispatcher& d, state::App& app);
void attach_companion_bodies(ipc::Dispatcher& d, state::App& app);
void attach_window_bodies(ipc::Dispatcher& d, state::App& app);
void attach_perch_bodies(ipc::Dispatcher& d, state::App& app);
void attach_shortcut_bodies(ipc::Dispatcher& d, state::App& app);
void attach_magic_bodies(ipc::Dispatcher& d, state::App& app);

}  // namespace pemo::shell::commands
