// X shape masks of a window: the bounding shape (what is drawn) and the input shape (what takes
// the pointer). GDK does not carry a toplevel's shape through to the server, so they are set here.
#pragma once

#include <cairo.h>
#include <gdk/gdk.h>

namespace pemo::platform::gtk {

enum class ShapeKind : unsigned char { bounding, input };

// `region` in the window's logical pixels; nullptr removes the mask, an empty region masks all.
void set_x_shape(GdkWindow* window, const cairo_region_t* region, ShapeKind kind);

}  // namespace pemo::platform::gtk
