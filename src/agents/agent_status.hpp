// Agent reports as the character understands them: the words coding agents use for their state
// folded into five statuses, the agent's name and message cleaned for a speech bubble, and the
// JSON forms of the report as received and of the `pemo://agent-status` payload.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_read.hpp"

namespace pemo::agents {

enum class AgentStatus : std::uint8_t { thinking = 0, waiting = 1, done = 2, error = 3, idle = 4 };

inline constexpr std::array<std::string_view, 5> kAgentStatusNames = {"thinking", "waiting", "done", "error", "idle"};

// An agent's report as it arrived, before mapping.
struct IncomingAgentEvent {
  std::string status;
  std::optional<std::string> agent;
  std::optional<std::string> message;

  bool operator==(const IncomingAgentEvent&) const = default;
};

// The payload of `pemo://agent-status`.
struct AgentStatusPayload {
  AgentStatus status = AgentStatus::idle;
  std::optional<std::string> agent;    // at most kAgentNameLimit characters
  std::optional<std::string> message;  // at most kAgentMessageLimit characters

  bool operator==(const AgentStatusPayload&) const = default;
};

inline constexpr std::size_t kAgentNameLimit = 18;
inline constexpr std::size_t kAgentMessageLimit = 42;
inline constexpr std::string_view kUnsupportedStatus = "unsupported status";

[[nodiscard]] std::string_view agent_status_name(AgentStatus status);

// The status an agent's word stands for; the word is trimmed and ASCII-lower-cased, then matched
// exactly. Unknown and empty words give none.
[[nodiscard]] std::optional<AgentStatus> parse_agent_status_word(std::string_view word);

// Text fit for a bubble: control characters become spaces, angle brackets go, white space runs
// collapse to one space, and a text longer than `limit` characters ends in "…" at exactly `limit`.
// Nothing left gives none.
[[nodiscard]] std::optional<std::string> sanitize_agent_text(std::string_view text, std::size_t limit);

// The payload for a report, or kUnsupportedStatus.
[[nodiscard]] std::expected<AgentStatusPayload, std::string> build_agent_status_payload(IncomingAgentEvent event);

// JSON forms. The report is read from a JSON object ("status", "agent", "message" or its alias
// "msg"; a key given twice, the two message keys together included, is refused).
[[nodiscard]] std::string serialize_agent_status(AgentStatus status);
[[nodiscard]] std::string serialize_agent_status_payload(const AgentStatusPayload& payload);
[[nodiscard]] core::json::Read<AgentStatusPayload> read_agent_status_payload(const core::json::Value& v);
[[nodiscard]] std::string serialize_incoming_agent_event(const IncomingAgentEvent& event);
[[nodiscard]] core::json::Read<IncomingAgentEvent> deserialize_incoming_agent_event(std::string_view json_text);

}  // namespace pemo::agents
