// Where the rig's parts sit for a pose: the body frame (origin at the feet, y up negative),
// the head frame (origin at the head anchor) and the points that join them.
#pragma once

#include <cairo.h>

#include "pose.hpp"
#include "shapes.hpp"

namespace pemo::art {

// Shared fur colours of every skin.
inline constexpr Rgb kFur = hex(0xFBF8F2);
inline constexpr Rgb kFurLight = hex(0xFFFEFB);
inline constexpr Rgb kFurShade = hex(0xE9DFCF);
inline constexpr Rgb kFurOutline = hex(0xB9A48C);
inline constexpr Rgb kInk = hex(0x2A2438);
inline constexpr double kOutlineWidth = 1.25;

// Body frame: translate to (body_x, base_y), lean, then squash about the feet.
void apply_body_frame(cairo_t* cr, const Pose& p);
[[nodiscard]] Pt body_to_stage(const Pose& p, Pt local);

// Head frame: translate to the head anchor and turn by head_angle.
void apply_head_frame(cairo_t* cr, const Pose& p);

[[nodiscard]] Pt shoulder(const Pose& p, bool left);
[[nodiscard]] Pt tail_base(const Pose& p);

}  // namespace pemo::art
