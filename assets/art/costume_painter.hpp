// What changes between skins: the garment over the torso with its pattern and collar, and
// the bow between the ears with its charm.
#pragma once

#include <cairo.h>

#include "pose.hpp"
#include "skin.hpp"

namespace pemo::art {

void paint_garment(cairo_t* cr, const Pose& p, const Skin& skin);
void paint_bow(cairo_t* cr, const Skin& skin);  // head frame

}  // namespace pemo::art
