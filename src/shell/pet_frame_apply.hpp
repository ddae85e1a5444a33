// The main thread's half of the pet frame: moves the pet, sets its click-through, runs the actions
// the pet asked for and emits the companion's events to the pages, always in the same order.
#pragma once

#include "companion/companion_activity_shared.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell {

// Takes the pending frame and applies it (main thread). Failed window calls and emits are skipped
// one at a time; the later steps still run.
void apply_pet_frame(state::App& app, companion::CompanionActivityShared& shared);

}  // namespace pemo::shell
