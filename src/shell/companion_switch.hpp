// The companion's on/off switch shared by the command set_companion_enabled and the tray: the
// controller, the audio thread, companion-enabled.json, the tray label and the broadcast, one
// switch at a time.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/state/app.hpp"

namespace pemo::shell {

// The tray entry toggle_companion for the companion's state, in the UI language.
[[nodiscard]] std::string_view toggle_companion_text(bool on, bool english);

// Switches the companion and answers the state now in force, or a rejection text. May run on a
// worker: the tray relabel and the event are posted to the main thread in order, never awaited.
[[nodiscard]] std::expected<bool, std::string> apply_companion_enabled(state::App& app, bool enabled);

}  // namespace pemo::shell
