// The setup step: runs once on the main thread when the event loop is ready and reads what the
// user left on disk, in a fixed order: the companion switch, the preferences, the panel bounds;
// then docks the panel, registers the shortcuts, builds the tray (a failure ends the program with
// code 101) and, on a first run not started by the login, opens the panel for the onboarding.
#pragma once

#include <cstdint>

#include "shell/state/app.hpp"

namespace pemo::shell {

inline constexpr std::uint64_t kOnboardingDelayMs = 450;

void setup_app(state::App& app);

}  // namespace pemo::shell
