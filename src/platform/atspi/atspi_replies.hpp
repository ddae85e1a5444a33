// What applications answer over AT-SPI's D-Bus interfaces, read into plain values. Any application
// may answer anything: each reader checks the shape of what it is given and answers none or
// empty for anything else.
#pragma once

#include <atspi/atspi-constants.h>
#include <glib.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host.hpp"

namespace pemo::platform::atspi {

// An accessible object: its application's bus name and its path.
struct AtspiNode {
  std::string bus;
  std::string path;
  bool operator==(const AtspiNode&) const = default;
};

inline constexpr const char* kAtspiNullPath = "/org/a11y/atspi/null";

// A reference (so); none for the null object or an empty bus name.
[[nodiscard]] std::optional<AtspiNode> atspi_node_of(GVariant* reference);
// A list of references a(so), at most `limit` of them; the null ones are left out.
[[nodiscard]] std::vector<AtspiNode> atspi_nodes_of(GVariant* references, std::size_t limit);
// A box (iiii); none when its width or height is negative.
[[nodiscard]] std::optional<PhysicalRect> atspi_rect_of(GVariant* box);
// A role (u); roles past the ones this library knows are the invalid role.
[[nodiscard]] std::optional<AtspiRole> atspi_role_of(GVariant* role);
// A state set (au: bit n of word w is state 32 w + n); states this library does not know are left out.
[[nodiscard]] std::set<AtspiStateType> atspi_states_of(GVariant* words);
// Attributes (a{ss}).
[[nodiscard]] std::map<std::string, std::string> atspi_attributes_of(GVariant* pairs);

// The interfaces of the ones the probe asks that an object lists. An application's bridge may
// answer a call on an interface its object lacks only with a complaint in its own log.
struct AtspiInterfaces {
  bool component = false;
  bool text = false;
  bool editable_text = false;
};
// The interfaces an object names (as).
[[nodiscard]] AtspiInterfaces atspi_interfaces_of(GVariant* names);

// A StateChanged event's arguments (siiva{sv}): whether the focus was gained (detail 1 is 1); none
// when the arguments have another shape.
[[nodiscard]] std::optional<bool> atspi_focus_gained(GVariant* arguments);

}  // namespace pemo::platform::atspi
