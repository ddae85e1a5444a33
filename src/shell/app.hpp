// The application handle every command body, handler and task receives: the host, the runtime,
// the clock and the shared state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "companion/agent_bridge.hpp"
#include "core/clock.hpp"
#include "core/runtime.hpp"
#include "platform/host.hpp"
#include "secrets/credential_store.hpp"
#include "shell/app_state.hpp"

namespace pemo::shell {

struct App {
  platform::Host& host;
  core::Runtime& runtime;
  const core::Clock& clock;
  SharedAppState& state;
  const secrets::CredentialStore& vault;
  bool started_by_login = false;
  // Where the agent bridge listens (none: no bridge) and the page origins it trusts.
  std::optional<std::uint16_t> agent_bridge_port;
  std::vector<std::string> own_origins;
  std::unique_ptr<companion::AgentBridge> agent_bridge;
};

}  // namespace pemo::shell
