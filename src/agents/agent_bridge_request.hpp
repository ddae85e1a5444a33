// The agent bridge's request side and answers, apart from any socket: when the bytes read so far
// make a whole request, what a request asks for (after refusing foreign web pages), and the exact
// bytes of every answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "agents/agent_status.hpp"

namespace pemo::agents {

inline constexpr std::size_t kAgentBridgeBufferBytes = 4096;

// Who may talk to the bridge besides local programs that send no Origin: the origins our own pages
// are served from (compared ASCII-case-insensitively).
struct AgentBridgeAccess {
  std::vector<std::string> own_origins;
};

namespace bridge_outcome {
struct Health {
  bool operator==(const Health&) const = default;
};
struct Event {
  AgentStatusPayload payload;
  bool operator==(const Event&) const = default;
};
struct Forbidden {
  bool operator==(const Forbidden&) const = default;
};
struct NotFound {
  bool operator==(const NotFound&) const = default;
};
struct BadRequest {
  std::string message;
  bool operator==(const BadRequest&) const = default;
};
}  // namespace bridge_outcome

using AgentBridgeOutcome = std::variant<bridge_outcome::Health, bridge_outcome::Event, bridge_outcome::Forbidden,
                                        bridge_outcome::NotFound, bridge_outcome::BadRequest>;

inline constexpr std::string_view kIncompleteHeader = "incomplete http header";
inline constexpr std::string_view kEmptyRequestLine = "empty request line";
inline constexpr std::string_view kUnsupportedMethod = "unsupported http method";
inline constexpr std::string_view kInvalidJsonPayload = "invalid json payload";

// Framing of the reader: the offset just past the first CR LF CR LF, the body length the header
// declares (the first Content-Length that is a plain decimal number, else 0), and whether `filled`
// (what has arrived, at most the buffer) already holds the whole request.
[[nodiscard]] std::optional<std::size_t> find_header_end(std::string_view filled);
[[nodiscard]] std::uint64_t declared_body_length(std::string_view header);
[[nodiscard]] bool agent_bridge_request_complete(std::string_view filled);

[[nodiscard]] AgentBridgeOutcome parse_agent_bridge_request(std::string_view bytes, const AgentBridgeAccess& access);
[[nodiscard]] IncomingAgentEvent parse_agent_event_query(std::string_view query);
[[nodiscard]] std::string percent_decode_query_value(std::string_view bytes);

// The answer to an outcome; `delivered` matters only for an event.
struct AgentBridgeAnswer {
  std::string_view status;  // status line text, e.g. "200 OK"
  std::string body;

  bool operator==(const AgentBridgeAnswer&) const = default;
};

[[nodiscard]] AgentBridgeAnswer agent_bridge_answer(const AgentBridgeOutcome& outcome, bool delivered);
// The whole response: status line, the three fixed headers, a blank line and the body.
[[nodiscard]] std::string format_agent_bridge_response(std::string_view status, std::string_view body);

}  // namespace pemo::agents
