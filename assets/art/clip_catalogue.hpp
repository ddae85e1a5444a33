// The character's 58 animation clips: the sheet file stem, its frame count and whether it
// loops. The table order is the order of the face layout (mask indices follow it).
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pemo::art {

struct ClipSpec {
  std::string_view name;
  int frames = 0;
  bool loops = false;
};

inline constexpr std::size_t kClipCount = 58;
inline constexpr int kFrameWidth = 360;  // sheet pixels; the stage is 180 x 220 at 2x
inline constexpr int kFrameHeight = 440;
inline constexpr double kStageWidth = 180.0;
inline constexpr double kStageHeight = 220.0;
inline constexpr double kRimY = 178.0;

[[nodiscard]] const std::array<ClipSpec, kClipCount>& clip_catalogue();
[[nodiscard]] std::optional<ClipSpec> find_clip(std::string_view name);

}  // namespace pemo::art
