// AT-SPI's roles, states, interfaces and attributes onto the element facts the probe's rules
// expect. Pure: the backend reads an element once into an AtspiReading and maps it here.
#pragma once

#include <atspi/atspi.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/accessibility.hpp"

namespace pemo::platform::atspi {

struct AtspiReading {
  AtspiRole role = ATSPI_ROLE_INVALID;
  std::set<AtspiStateType> states;
  bool text_interface = false;
  bool editable_text_interface = false;
  std::map<std::string, std::string> attributes;
  std::string accessible_id;
  std::optional<PhysicalRect> extents;  // screen coordinates
  std::uint32_t pid = 0;                // its application's process
};

[[nodiscard]] ElementKind element_kind_of(AtspiRole role);
[[nodiscard]] ElementFacts element_facts_of(const AtspiReading& reading);

}  // namespace pemo::platform::atspi
