// What a user drag of the pet does to the perch: on an input box the pet slides along the rim and
// the place it is left at becomes the application's preferred spot; a drop near the box it was
// lifted from puts it back on the rim.
#pragma once

#include "sensing/perch_state.hpp"

namespace pemo::perch {

struct RailDragStep {
  double x = 0.0;
  double y = 0.0;
  bool rail_sliding = false;
  bool rail_slide_started = false;
  bool lifted = false;
  friend bool operator==(const RailDragStep&, const RailDragStep&) = default;
};

struct DragLanding {
  double x = 0.0;
  double y = 0.0;
  bool landed_on_rim = false;  // the caller then saves the rim ratios
  friend bool operator==(const DragLanding&, const DragLanding&) = default;
};

// One drag step with the pointer-derived pet window position.
[[nodiscard]] RailDragStep slide_pet_along_rail(sensing::PerchState& s, sensing::Point at, sensing::Instant now);
// The drop of a drag at the pet window position.
[[nodiscard]] DragLanding finish_pet_drag(sensing::PerchState& s, sensing::Point at, sensing::Instant now);

}  // namespace pemo::perch
