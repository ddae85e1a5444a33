// The big fluffy tail on her left: a plume swept along a curved spine, white with a cream
// tip. Its angle, curl and length carry most of her mood.
#pragma once

#include <cairo.h>

#include "pose.hpp"

namespace pemo::art {

void paint_tail(cairo_t* cr, const Pose& p);

}  // namespace pemo::art
