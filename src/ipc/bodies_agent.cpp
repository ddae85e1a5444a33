// The agent-status demo: plays a status through the same delivery as the agent bridge.
#include "ipc/bodies.hpp"

#include "shell/agent_delivery.hpp"

namespace pemo::ipc {

void attach_agent_bodies(Dispatcher& d, shell::App& app) {
  d.attach("trigger_agent_status_demo", [&app](const CallArgs& args) -> Answer {
    const bool delivered =
        companion::trigger_agent_status_demo(shell::agent_status_delivery(app), args.opt_text(0), args.opt_text(1));
    return std::string(delivered ? "true" : "false");
  });
}

}  // namespace pemo::ipc
