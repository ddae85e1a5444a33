// The window-event handler: how the shell reacts to moves, focus changes and scale changes of the
// pet and the panel.
#pragma once

#include "platform/host.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell::windows {

void on_window_event(state::App& app, const platform::WindowEvent& event);

}  // namespace pemo::shell::windows
