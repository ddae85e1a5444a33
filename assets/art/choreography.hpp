// The pose of every frame of every clip, the same for all four skins.
#pragma once

#include <vector>

#include "clip_catalogue.hpp"
#include "pose.hpp"

namespace pemo::art {

// One pose per frame of the clip (frames entries).
[[nodiscard]] std::vector<Pose> clip_poses(const ClipSpec& clip);

}  // namespace pemo::art
