// The agent-status demo: plays a status through the same delivery as the agent bridge.
#include "shell/commands/bodies.hpp"

#include "shell/agent_delivery.hpp"

namespace pemo::shell::commands {

void attach_agent_bodies(ipc::Dispatcher& d, App& app) {
  d.attach("trigger_agent_status_demo", [&app](const ipc::CallArgs& args) -> ipc::Answer {
    const bool delivered =
        companion::trigger_agent_status_demo(agent_status_delivery(app), args.opt_text(0), args.opt_text(1));
    return std::string(delivered ? "true" : "false");
  });
}

}  // namespace pemo::shell::commands
