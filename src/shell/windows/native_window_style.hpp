// The style the program's own windows keep: no frame and no edges, a tool window without a task
// bar entry, and for the pet a window that never takes the keyboard focus (layered exactly while it
// is click-through). One rule for every caller, applied again whenever a window may have lost it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell::windows {

// The extended style (platform::window_style bits) a window with style `current` should have.
[[nodiscard]] std::uint32_t native_extended_style(std::uint32_t current, bool pet);

// Rewrites the window's extended style when it differs from the wanted one (on the main thread).
platform::Status apply_native_window_style(state::App& app, std::string_view label, bool pet);

}  // namespace pemo::shell::windows
