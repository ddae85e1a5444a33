// The face sheet shared by all skins (six mood tiles on top, the mask shapes below) and
// the per-frame face layout that goes with the strips: head anchor, angle, cut line and
// the mask cutting away whatever covers the face in that frame.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "pose.hpp"
#include "raster.hpp"

namespace pemo::art {

inline constexpr int kFaceSheetWidth = 624;
inline constexpr int kFaceSheetHeight = 966;
inline constexpr int kTilePixelsW = 104;
inline constexpr int kTilePixelsH = 62;
inline constexpr int kMaskAreaTop = 64;  // sheet pixels; masks are stored at one pixel per unit

struct FaceMask {
  int sheet_x = 0;  // top-left in sheet pixels
  int sheet_y = 0;
  int dx = 0;  // offset from the tile's anchor, units
  int dy = 0;
  int w = 0;  // units (and sheet pixels)
  int h = 0;
  std::vector<std::uint8_t> alpha;  // w * h, row by row
};

struct FrameFace {
  double x = 0;
  double y = 0;
  double angle = 0;
  double clip_y = 220;
  std::optional<std::size_t> mask;
};

struct FaceLayoutData {
  std::vector<FaceMask> masks;
  std::vector<std::vector<FrameFace>> clips;  // in catalogue order
};

// The occluders of one frame in tile units, or nothing when none touches the face.
[[nodiscard]] std::optional<FaceMask> occluder_mask(const Pose& p);

// Masks numbered in clip order and packed into the sheet below the tiles.
[[nodiscard]] std::expected<FaceLayoutData, std::string> build_face_layout(
    const std::vector<std::vector<Pose>>& clip_poses);

[[nodiscard]] Raster render_face_sheet(const FaceLayoutData& layout);

}  // namespace pemo::art
