// The program's icon in GTK: PNG files turned into pictures, every window's default icon list
// (which GTK hands the window manager as _NET_WM_ICON), and the pixel form the tray protocols carry.
#pragma once

#include <cstdint>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "gobject_ptr.hpp"

namespace pemo::platform::gtk {

// The picture a PNG file holds; null for bytes that are not one.
[[nodiscard]] GObjectPtr<GdkPixbuf> pixbuf_from_png(const std::vector<unsigned char>& png);

// Every window created from now on carries these pictures (the ones that decode), smallest first.
void set_default_window_icons(const std::vector<std::vector<unsigned char>>& pngs);

// A picture as StatusNotifierItem's icon pixmaps carry it: 32-bit ARGB, each pixel in network
// byte order (A, R, G, B), rows top to bottom, alpha not premultiplied.
struct ArgbPixmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> argb;
};
[[nodiscard]] ArgbPixmap argb_pixmap(GdkPixbuf* picture);

}  // namespace pemo::platform::gtk
