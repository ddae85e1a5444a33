// A top-level window's title as the window manager reads it (_NET_WM_NAME, UTF-8), or empty: how
// the desktop benchmark's helpers find the pet's window and the reference's.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

inline std::string title_of(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False, utf8, &type,
                         &format, &count, &rest, &data) != Success ||
      data == nullptr) {
    return {};
  }
  std::string title(reinterpret_cast<const char*>(data), count);
  XFree(data);
  return title;
}
