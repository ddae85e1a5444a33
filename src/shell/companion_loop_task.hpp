// The companion loop as a task of the running application: one pass every 8 ms on the runtime's
// interval (missed ticks skipped), started once by the setup step and running for the life of
// the process.
#pragma once

#include <memory>

#include "companion/companion_activity_shared.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell {

// Started once, after the pump that applies what it queues into `shared`.
void spawn_companion_activity_loop(state::App& app, std::shared_ptr<companion::CompanionActivityShared> shared);

}  // namespace pemo::shell
