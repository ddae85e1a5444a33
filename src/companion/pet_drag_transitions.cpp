#include "companion/pet_drag_transitions.hpp"

#include "companion/companion_activity_shared.hpp"
#include "companion/pet_transitions.hpp"

namespace pemo::companion {

std::optional<perch::RailDragStep> handle_rail_drag(CompanionController& c, sensing::Point at, sensing::Instant now,
                                                    const core::Clock& clock) {
  const perch::RailDragStep step = perch::slide_pet_along_rail(c.perch, at, now);
  if (!step.lifted) {
    advance_probe_epoch(c);
    return step;
  }
  if (c.companion_enabled) {
    wake_companion(c, InterruptReason::drag, clock);
  } else {
    advance_probe_epoch(c);
  }
  sync_sensor_peeking(c, clock);
  return step;
}

perch::DragLanding handle_pet_drop(CompanionController& c, sensing::Point at, sensing::Instant now,
                                   const core::Clock& clock) {
  const bool was_dragging = c.perch.dragging;
  advance_probe_epoch(c);
  const perch::DragLanding landing = perch::finish_pet_drag(c.perch, at, now);
  if (landing.landed_on_rim) {
    sync_sensor_peeking(c, clock);
    queue_activity_tick(c, clock);
  } else if (!was_dragging && c.companion_enabled) {
    wake_companion(c, InterruptReason::drag, clock);
  }
  if (c.activity_shared) queue_pet_drag_ended(*c.activity_shared);
  return landing;
}

}  // namespace pemo::companion
