// The agent bridge: a loopback HTTP/1.1 endpoint where coding agents on this machine report their
// status. One request per connection; every open connection is served at once, event-driven on
// the thread "pemo-agent-tcp", each bounded by its own read deadline and write deadline, so that a
// slow or idle client holds only its own connection. At most 128 are open at once: at the cap a
// new connection takes the place of the oldest one still waiting for its request, so a request
// sent whole at once (the health check, an agent's report) is answered whatever else is open.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "agents/agent_bridge_request.hpp"
#include "agents/agent_status.hpp"
#include "agents/agent_status_delivery.hpp"
#include "core/clock.hpp"

namespace pemo::agents {

inline constexpr std::uint16_t kAgentBridgePort = 27431;
inline constexpr std::string_view kAgentBridgeThreadName = "pemo-agent-tcp";
// Whole-request and whole-answer budgets of one connection.
inline constexpr std::uint64_t kAgentBridgeReadDeadlineMs = 1800;
inline constexpr std::uint64_t kAgentBridgeWriteDeadlineMs = 1800;
// A connection that has sent nothing by then is closed unanswered: an agent sends its request as
// soon as it connects, so only an idle client waits this long.
inline constexpr std::uint64_t kAgentBridgeFirstByteDeadlineMs = 500;
// At most this many open at once. A connection beyond them replaces the oldest one that has not
// sent a whole request yet; while every open one is being answered, new ones wait in the
// listening queue (an answer takes at most its write deadline).
inline constexpr std::size_t kAgentBridgeMaxConnections = 128;

struct AgentBridgeConfig {
  std::uint16_t port = kAgentBridgePort;  // 0 takes any free port
  AgentBridgeAccess access;
};

class AgentBridge {
 public:
  AgentBridge(const AgentBridge&) = delete;
  AgentBridge& operator=(const AgentBridge&) = delete;
  // Stops serving: a connection in progress is dropped without an answer and the port is released.
  ~AgentBridge();
  // Asks the worker to stop without waiting for it (the destructor joins it).
  void request_stop();

  [[nodiscard]] std::uint16_t port() const;

 private:
  struct Impl;
  friend std::expected<std::unique_ptr<AgentBridge>, std::string> spawn_agent_bridge(AgentBridgeConfig config,
                                                                                     AgentStatusDelivery delivery,
                                                                                     const core::Clock& clock);
  explicit AgentBridge(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Listens on 127.0.0.1 at the configured port and starts the thread "pemo-agent-tcp". When the
// port cannot be bound, one line "[AgentBridge] …" goes to standard error and the error text is
// returned; there is no retry, and the program runs on without a bridge. `clock` times the
// deadlines and must outlive the bridge.
[[nodiscard]] std::expected<std::unique_ptr<AgentBridge>, std::string> spawn_agent_bridge(AgentBridgeConfig config,
                                                                                          AgentStatusDelivery delivery,
                                                                                          const core::Clock& clock);

}  // namespace pemo::agents
