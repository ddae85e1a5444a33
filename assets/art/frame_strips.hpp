// Review sheets for people: every frame of a few clips, in order, at the real on-screen size
// (180 x 220) with the frame number, the standing base line and the stage's centre line, so
// a walk's feet, a raised arm or a prop can be followed frame by frame.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "raster.hpp"

namespace pemo::art {

// The clips that get a frame sheet in every skin.
[[nodiscard]] const std::vector<std::string_view>& reviewed_clips();

// Writes `strip` (frames side by side) as `png`, eight frames to a row.
[[nodiscard]] std::expected<void, std::string> write_frame_sheet(const std::filesystem::path& png,
                                                                 std::string_view title, const Raster& strip);

}  // namespace pemo::art
