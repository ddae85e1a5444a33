// The rig's home poses that clips start from, return to and vary: standing at rest,
// writing in the notebook, and perched on a text box's rim.
#pragma once

#include "pose.hpp"

namespace pemo::art {

[[nodiscard]] Pose stand();       // the idle rest pose: notebook hugged, chin on a paw
[[nodiscard]] Pose free_stand();  // standing with both paws free at her sides
[[nodiscard]] Pose typing();      // writing in the open notebook, pen in the right paw
[[nodiscard]] Pose perched();     // hanging over the rim by her paws, chin above them
[[nodiscard]] Pose dancing();     // first frame of the dance loop
[[nodiscard]] Pose cooling();     // first frame of the cool-down loop

// Moves the whole figure (body, head, paws, feet, held prop) by (dx, dy).
void shift(Pose& p, double dx, double dy);

}  // namespace pemo::art
