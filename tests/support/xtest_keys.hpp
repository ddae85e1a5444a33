// Alt+S typed through XTest, as the desktop tests and the desktop benchmark press the panel's
// shortcut (the caller flushes or syncs when it needs the keys on their way).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pemo::testing {

inline void press_alt_s(Display* display) {
  const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
  const KeyCode s = XKeysymToKeycode(display, XK_s);
  XTestFakeKeyEvent(display, alt, True, CurrentTime);
  XTestFakeKeyEvent(display, s, True, CurrentTime);
  XTestFakeKeyEvent(display, s, False, CurrentTime);
  XTestFakeKeyEvent(display, alt, False, CurrentTime);
  XFlush(display);
}

}  // namespace pemo::testing
