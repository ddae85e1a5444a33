// Attaches the command bodies of one area to the dispatcher, bound to the running application.
#pragma once

#include "ipc/dispatcher.hpp"
#include "shell/app.hpp"

namespace pemo::ipc {

void attach_activity_bodies(Dispatcher& d, shell::App& app);
void attach_preference_bodies(Dispatcher& d, shell::App& app);

}  // namespace pemo::ipc
