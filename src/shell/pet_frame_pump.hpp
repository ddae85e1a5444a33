// The pump that carries the pet frame to the main thread: one application in flight at a time,
// and the writes made meanwhile applied by the next one straight after it.
#pragma once

#include <memory>

#include "companion/companion_activity_shared.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell {

// Started once, before the companion loop. From then on every wake posts `apply_pet_frame` unless
// one is already posted or running; when the main thread's loop has gone (the posted closure is
// dropped without running) the pump stops and the frame keeps collecting writes.
void run_pet_frame_pump(state::App& app, const std::shared_ptr<companion::CompanionActivityShared>& shared);

// The application's pending-frame record, as the companion controller holds it.
[[nodiscard]] std::shared_ptr<companion::CompanionActivityShared> companion_activity_shared(state::App& app);

}  // namespace pemo::shell
