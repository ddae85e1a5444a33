// The panel page resizes its own frameless window through its grips: each call places and sizes
// the panel where the grip is, marks it user-placed, and the released grip saves the bounds.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/windows/panel_placement.hpp"

namespace pemo::shell::windows {

struct GripRequest {
  std::int32_t x = 0;  // physical outer top-left
  std::int32_t y = 0;
  std::uint32_t width = 0;              // logical
  std::optional<std::uint32_t> height;  // logical; none when only the width changes
  bool finished = false;                // the pointer was released
};

// {"x","y","width","height","finished"}: the command's arguments.
const core::json::RecordFields<GripRequest>& describe(std::type_identity<GripRequest>);

Placed<void> resize_optimizer_from_grip(state::App& app, const GripRequest& grip);

}  // namespace pemo::shell::windows
