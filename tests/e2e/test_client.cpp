#include "test_client.hpp"

#include <unistd.h>

#include <fstream>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace pemo::e2e {

int run_test_client(const std::filesystem::path& report) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 2;
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1280, 800, 0, 0, 0x808080);
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XStoreName(d, w, "panel test client");
  XSizeHints size{};
  size.flags = USPosition | USSize;
  size.width = 1280;
  size.height = 800;
  XSetWMNormalHints(d, w, &size);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(d, w, &hints);
  XSelectInput(d, w, ButtonPressMask | StructureNotifyMask);
  XMapWindow(d, w);
  std::ofstream out(report);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify) out << "window " << w << std::endl;
    if (e.type == ButtonPress) out << "press " << e.xbutton.x_root << " " << e.xbutton.y_root << std::endl;
  }
}

int run_key_holder(const std::filesystem::path& report) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 2;
  XGrabKey(d, XKeysymToKeycode(d, XK_s), Mod1Mask, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
  XSync(d, False);
  std::ofstream(report) << "grabbed" << std::endl;
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
}

int run_url_handler(const std::filesystem::path& report, std::span<char* const> arguments) {
  std::ofstream out(report, std::ios::app);
  for (const char* argument : arguments) out << "url " << argument << "\n";
  return 0;
}

}  // namespace pemo::e2e
