// Whether WebKit's web-process sandbox can start here: bubblewrap and the D-Bus proxy installed
// where WebKit looks for them, and bubblewrap able to make its namespaces (without privileges that
// needs user namespaces). Asked once before the first page loads.
#pragma once

#include <string>

#include "platform/host.hpp"

namespace pemo::platform::gtk {

struct SandboxTools {
  std::string bwrap = "/usr/bin/bwrap";
  std::string dbus_proxy = "/usr/bin/xdg-dbus-proxy";
};

// Nothing, or why the sandbox cannot start (one line).
[[nodiscard]] Status web_sandbox_can_start(const SandboxTools& tools = {});

}  // namespace pemo::platform::gtk
