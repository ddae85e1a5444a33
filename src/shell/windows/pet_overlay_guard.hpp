// The pet steps aside for a full-screen application and comes back after it, and the companion
// learns whether it may sense: not while the panel is open or focused, one of the program's own
// windows is in front, or the pet is not shown.
#pragma once

#include "shell/state/app.hpp"

namespace pemo::shell::windows {

// Main thread. Hides the pet while another application's full-screen window is in front (only a
// pet that was showing, so only that one is shown again), restores its style when it comes back,
// refreshes its stroll range and monitor, caches what it saw in the shared state and answers
// whether the pet is busy.
[[nodiscard]] bool guard_pet_overlay(state::App& app);

}  // namespace pemo::shell::windows
