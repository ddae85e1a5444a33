// The things she holds: the star notebook (closed or open), her pen, the cocoa mug and the
// wand. The same in every skin.
#pragma once

#include <cairo.h>

#include "pose.hpp"

namespace pemo::art {

void paint_prop(cairo_t* cr, const Pose& p);
void paint_pen(cairo_t* cr, const Pose& p);
void paint_sleep_bubble(cairo_t* cr, const Pose& p);

}  // namespace pemo::art
