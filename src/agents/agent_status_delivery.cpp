#include "agents/agent_status_delivery.hpp"

#include <utility>

namespace pemo::agents {

std::optional<AgentCue> agent_status_cue(AgentStatus status) {
  switch (status) {
    case AgentStatus::waiting:
      return AgentCue{6, "pet_pat"};
    case AgentStatus::done:
      return AgentCue{15, "optimize_done"};
    case AgentStatus::error:
      return AgentCue{14, "panel_open"};
    case AgentStatus::thinking:
    case AgentStatus::idle:
      return std::nullopt;
  }
  return std::nullopt;
}

bool deliver_agent_status(const AgentStatusDelivery& delivery, const AgentStatusPayload& payload) {
  if (!delivery.delivery_enabled || !delivery.delivery_enabled()) return false;
  if (const auto cue = agent_status_cue(payload.status); cue && delivery.play_cue) delivery.play_cue(*cue);
  if (delivery.emit_agent_status) delivery.emit_agent_status(payload);
  return true;
}

bool trigger_agent_status_demo(const AgentStatusDelivery& delivery, std::optional<std::string> status,
                               std::optional<std::string> agent) {
  auto payload = build_agent_status_payload(IncomingAgentEvent{
      .status = status ? std::move(*status) : std::string(kDemoAgentStatus),
      .agent = agent ? std::move(agent) : std::optional<std::string>(kDemoAgentName),
      .message = std::nullopt,
  });
  if (!payload) return false;
  return deliver_agent_status(delivery, *payload);
}

}  // namespace pemo::agents
