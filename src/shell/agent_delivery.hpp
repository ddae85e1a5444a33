// How an agent's status reaches the character: the companion and bridge switches, the cue to the
// audio thread and the `pemo://agent-status` event.
#pragma once

#include "agents/agent_status_delivery.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell {

[[nodiscard]] agents::AgentStatusDelivery agent_status_delivery(state::App& app);

}  // namespace pemo::shell
