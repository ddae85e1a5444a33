// The face: eyes, nose, mouth, blush and brows in the head frame, shared by the sprite
// frames (baked in) and the mood tiles laid over them, plus the fur patch that lets a
// tile hide the baked face.
#pragma once

#include <cairo.h>
#include <array>
#include <string_view>

#include "pose.hpp"

namespace pemo::art {

struct FaceParams {
  EyeStyle eyes = EyeStyle::open;
  double eye_open = 1.0;
  double look_x = 0.0;
  double look_y = 0.0;
  MouthStyle mouth = MouthStyle::cat;
  double mouth_open = 0.0;
  double blush = 0.45;
  double sweat = 0.0;
  BrowStyle brows = BrowStyle::none;
};

[[nodiscard]] FaceParams face_of(const Pose& p);

inline constexpr std::array<std::string_view, 6> kMoods{"calm", "curious", "playful", "focused", "caring", "sleepy"};
[[nodiscard]] FaceParams mood_face(std::size_t mood);

// The face tile box in the head frame: 52 x 31 units from (-26, -4).
inline constexpr double kTileLeft = -26.0;
inline constexpr double kTileTop = -4.0;
inline constexpr double kTileWidth = 52.0;
inline constexpr double kTileHeight = 31.0;

// The head's outline and its fur fill, in the head frame.
void head_path(cairo_t* cr);
void set_head_fur(cairo_t* cr);

void paint_face(cairo_t* cr, const FaceParams& f);
// Fur over the face area, inside the head outline and the tile box, shaded exactly as the
// head is, so a tile hides whatever face the frame has.
void paint_face_patch(cairo_t* cr);

}  // namespace pemo::art
