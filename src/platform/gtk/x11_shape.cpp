#include "x11_shape.hpp"

#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace pemo::platform::gtk {

void set_x_shape(GdkWindow* window, const cairo_region_t* region, ShapeKind kind) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  const Window xid = GDK_WINDOW_XID(window);
  const int shape = kind == ShapeKind::bounding ? ShapeBounding : ShapeInput;
  if (region == nullptr) {
    XShapeCombineMask(display, xid, shape, 0, 0, None, ShapeSet);
    return;
  }
  const int scale = gdk_window_get_scale_factor(window);
  const int count = cairo_region_num_rectangles(region);
  std::vector<XRectangle> rects;
  rects.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    rects.push_back(XRectangle{static_cast<short>(r.x * scale), static_cast<short>(r.y * scale),
                               static_cast<unsigned short>(r.width * scale),
                               static_cast<unsigned short>(r.height * scale)});
  }
  XShapeCombineRectangles(display, xid, shape, 0, 0, rects.data(), count, ShapeSet, YXBanded);
}

}  // namespace pemo::platform::gtk
