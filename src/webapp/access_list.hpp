// Which of the framework's own commands ("plugin:<module>|<command>") a page may invoke. The
// program's own commands are never looked up here: every window may call all of them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/host.hpp"

namespace pemo::webapp {

struct AccessGrant {
  bool local_only = true;  // only the program's own pages match
  std::array<std::string_view, 3> windows{"main", "optimizer", "pet"};
};

struct AccessRule {
  std::string_view key;
  std::uint8_t grants = 1;  // identical grants held for the key
};

struct IpcAccessList {
  std::span<const AccessRule> rules;  // sorted by key
  AccessGrant grant;                  // every rule's grant
  // Framework commands that exist but are granted to no window (answered "not allowed").
  std::span<const std::string_view> refused_commands;
};

[[nodiscard]] const IpcAccessList& ipc_access_list();

[[nodiscard]] bool is_framework_command(std::string_view key);

// Allowed, or the rejection text "Command {key} not allowed by ACL" / "Command {key} not found".
// `local` says the call comes from one of the program's own pages.
[[nodiscard]] platform::Status check_framework_command(const IpcAccessList& list, std::string_view key,
                                                       std::string_view window_label, bool local);

}  // namespace pemo::webapp
