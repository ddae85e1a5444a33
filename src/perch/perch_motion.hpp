// How the pet window travels between perch positions: a hop (an eased tween with a small arc), a
// plain eased tween, or a critically damped spring that follows a box moving under the pet.
#pragma once

#include <optional>

#include "sensing/perch_state.hpp"

namespace pemo::perch {

// Starts a move to (x, y); `follow` when the pet stays on the same application's box.
void start_perch_move(sensing::PerchState& s, sensing::Point to, bool follow);
// Advances the move by dt seconds; answers the pet window's new position while a move runs.
// Runs every loop tick: constant work, no allocation.
[[nodiscard]] std::optional<sensing::Point> step_perch_motion(sensing::PerchState& s, double dt);
// Ends any move at once, leaving the pet where it is.
void stop_perch_motion(sensing::PerchState& s);

}  // namespace pemo::perch
