// The things she holds: the star notebook (closed or open), her pen, the cocoa mug and the
// wand. The same in every skin.
#pragma once

#include <cairo.h>

#include "pose.hpp"

namespace pemo::art {

void paint_prop(cairo_t* cr, const Pose& p);
void paint_pen(cairo_t* cr, const Pose& p);
void paint_sleep_bubble(cairo_t* cr, const Pose& p);

// Where her body is cut at a rim: the edge of the box she leans on, a short slab under her
// paws, so the cut reads as that edge even when the window is not on a text box.
void paint_rim_ledge(cairo_t* cr, const Pose& p);

}  // namespace pemo::art
