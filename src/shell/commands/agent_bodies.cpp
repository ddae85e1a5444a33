// The agent-status demo: plays a status through the same delivery as the agent bridge.
#include "shell/commands/bodies.hpp"

#include "shell/agent_delivery.hpp"

namespace pemo::shell::commands {

namespace {

struct AgentDemoArgs {
  std::optional<std::string> status;
  std::optional<std::string> agent;
};

const core::json::RecordFields<AgentDemoArgs>& describe(std::type_identity<AgentDemoArgs>) {
  using R = AgentDemoArgs;
  static const core::json::RecordFields<R> fields{
      "AgentDemoArgs", {core::json::field("status", &R::status), core::json::field("agent", &R::agent)}};
  return fields;
}

}  // namespace

void attach_agent_bodies(ipc::Dispatcher& d, state::App& app) {
  d.attach<AgentDemoArgs>("trigger_agent_status_demo", [&app](const AgentDemoArgs& args) -> ipc::Result<bool> {
    return agents::trigger_agent_status_demo(agent_status_delivery(app), args.status, args.agent);
  });
}

}  // namespace pemo::shell::commands
