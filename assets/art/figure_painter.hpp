// The whole character for one pose and skin, layer by layer, in stage units.
#pragma once

#include <cairo.h>

#include "pose.hpp"
#include "skin.hpp"

namespace pemo::art {

// The figure with its baked face; nothing is drawn below the pose's cut line.
void paint_figure(cairo_t* cr, const Pose& p, const Skin& skin);

// Only what is drawn in front of the face (held props, front arms and paws, a hugged
// tail): the shapes a face tile must not cover.
void paint_occluders(cairo_t* cr, const Pose& p, const Skin& skin);

}  // namespace pemo::art
