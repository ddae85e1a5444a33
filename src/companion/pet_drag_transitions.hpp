// What a user drag of the pet does to the companion, step by step and at the drop: every step
// makes the probes under way stale, lifting the pet off its perch wakes the companion afresh, and
// a drop back onto the rim lets the sensor peek again.
#pragma once

#include <optional>

#include "companion/companion_controller.hpp"
#include "core/clock.hpp"
#include "perch/pet_drag.hpp"

namespace pemo::companion {

// One drag step with the pet window's pointer-derived position `at`; the lock is held by the caller.
[[nodiscard]] std::optional<perch::RailDragStep> handle_rail_drag(CompanionController& c, sensing::Point at,
                                                                  sensing::Instant now, const core::Clock& clock);
// The drop at `at`; the caller saves the rim places when the pet landed on a rim.
[[nodiscard]] perch::DragLanding handle_pet_drop(CompanionController& c, sensing::Point at, sensing::Instant now,
                                                 const core::Clock& clock);

}  // namespace pemo::companion
