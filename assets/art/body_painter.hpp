// The fox herself: ears, head, torso, feet and arms. The sleeves take the skin's colours;
// everything else is the same fur in every skin.
#pragma once

#include <cairo.h>

#include "pose.hpp"
#include "skin.hpp"

namespace pemo::art {

void paint_ears(cairo_t* cr, const Pose& p);  // head frame
void paint_head(cairo_t* cr);                 // head frame, without the face
void paint_torso(cairo_t* cr, const Pose& p);
void paint_feet(cairo_t* cr, const Pose& p);
void paint_arm(cairo_t* cr, const Pose& p, bool left, const Skin& skin);

}  // namespace pemo::art
