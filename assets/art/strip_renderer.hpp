// One clip in one skin as a single-row strip: frame i is the 360 x 440 rectangle at
// x = 360 i, the stage drawn at twice its size.
#pragma once

#include <vector>

#include "pose.hpp"
#include "raster.hpp"
#include "skin.hpp"

namespace pemo::art {

[[nodiscard]] Raster render_strip(const std::vector<Pose>& poses, const Skin& skin);

// The frame rectangle at `index` copied out of a strip.
[[nodiscard]] Raster frame_of(const Raster& strip, int index);

}  // namespace pemo::art
