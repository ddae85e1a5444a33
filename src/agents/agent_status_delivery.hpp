// Delivering an agent's status to the character: a cue for the statuses that deserve a sound and
// the `pemo://agent-status` event, only while the companion is on and the user has left the agent
// bridge enabled. The same path serves the loopback endpoint and the demo command.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "agents/agent_status.hpp"

namespace pemo::agents {

// An interaction cue by its id and name in the audio engine's table.
struct AgentCue {
  std::uint8_t id;
  std::string_view name;

  bool operator==(const AgentCue&) const = default;
};

[[nodiscard]] std::optional<AgentCue> agent_status_cue(AgentStatus status);

// What delivery needs of the rest of the program. Each callback may run on the bridge's thread or
// on the thread of a command; none of them may hold a lock of the shared state while it returns.
struct AgentStatusDelivery {
  // The companion flag (under the controller's lock), then the preference `agentBridgeEnabled`
  // (under the preferences' lock), never both locks at once; a poisoned lock counts as on.
  std::function<bool()> delivery_enabled;
  // Fire and forget into the audio channel; a full or closed channel is ignored.
  std::function<void(AgentCue)> play_cue;
  // Broadcasts `pemo://agent-status` with serialize_agent_status_payload; a failed emit is ignored.
  std::function<void(const AgentStatusPayload&)> emit_agent_status;
};

// True when the status was delivered.
[[nodiscard]] bool deliver_agent_status(const AgentStatusDelivery& delivery, const AgentStatusPayload& payload);

inline constexpr std::string_view kDemoAgentStatus = "done";
inline constexpr std::string_view kDemoAgentName = "Claude Code";

// The optimizer panel's test action: an absent status is "done", an absent agent "Claude Code"
// (a present empty text stays empty); an unsupported status answers false.
[[nodiscard]] bool trigger_agent_status_demo(const AgentStatusDelivery& delivery, std::optional<std::string> status,
                                             std::optional<std::string> agent);

}  // namespace pemo::agents
