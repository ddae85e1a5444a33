#include "webapp/access_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pemo::webapp {
namespace {

TEST(AccessList, holds_the_granted_keys_once_each_in_order) {
  const IpcAccessList& list = ipc_access_list();
  EXPECT_EQ(list.rules.size(), 110U);
  unsigned grants = 0;
  for (const AccessRule& r : list.rules) grants += r.grants;
  EXPECT_EQ(grants, 142U);
  EXPECT_TRUE(std::is_sorted(list.rules.begin(), list.rules.end(),
                             [](const AccessRule& a, const AccessRule& b) { return a.key < b.key; }));
  EXPECT_EQ(std::adjacent_find(list.rules.begin(), list.rules.end(),
                               [](const AccessRule& a, const AccessRule& b) { return a.key == b.key; }),
            list.rules.end());
  for (const std::string_view refused : list.refused_commands) {
    EXPECT_FALSE(std::any_of(list.rules.begin(), list.rules.end(), [&](const AccessRule& r) {
      return r.key == refused;
    })) << refused;
  }
}

TEST(AccessList, both_windows_may_call_what_the_pages_use) {
  const std::string_view used[] = {"plugin:event|listen", "plugin:event|unlisten",
                                   "plugin:event|emit",   "plugin:window|outer_position",
                                   "plugin:window|hide",  "plugin:window|start_dragging"};
  for (const std::string_view key : used) {
    for (const std::string_view label : {"pet", "optimizer", "main"}) {
      EXPECT_TRUE(check_framework_command(ipc_access_list(), key, label, true).has_value()) << key << " " << label;
    }
  }
}

TEST(AccessList, refusals_carry_the_framework_texts) {
  struct Case {
    std::string_view key;
    std::string_view label;
    bool local;
    std::string_view error;  // empty: allowed
  };
  const Case cases[] = {
      {"plugin:window|set_size", "pet", true, "Command plugin:window|set_size not allowed by ACL"},
      {"plugin:window|set_always_on_top", "optimizer", true,
       "Command plugin:window|set_always_on_top not allowed by ACL"},
      {"plugin:global-shortcut|register_all", "pet", true,
       "Command plugin:global-shortcut|register_all not allowed by ACL"},
      {"plugin:global-shortcut|register", "pet", true, ""},
      {"plugin:global-shortcut|unregister_all", "optimizer", true, ""},
      {"plugin:event|listen", "settings", true, "Command plugin:event|listen not allowed by ACL"},
      {"plugin:event|listen", "pet", false, "Command plugin:event|listen not allowed by ACL"},
      {"plugin:window|Hide", "pet", true, "Command plugin:window|Hide not found"},
      {"plugin:nothing|at_all", "pet", true, "Command plugin:nothing|at_all not found"},
  };
  for (const Case& c : cases) {
    const auto verdict = check_framework_command(ipc_access_list(), c.key, c.label, c.local);
    if (c.error.empty()) {
      EXPECT_TRUE(verdict.has_value()) << c.key;
    } else {
      ASSERT_FALSE(verdict.has_value()) << c.key;
      EXPECT_EQ(verdict.error(), c.error);
    }
  }
}

TEST(AccessList, only_framework_commands_are_checked) {
  EXPECT_TRUE(is_framework_command("plugin:window|hide"));
  EXPECT_FALSE(is_framework_command("get_user_preferences"));
  EXPECT_FALSE(is_framework_command("set_size"));
}

}  // namespace
}  // namespace pemo::webapp
