// How often a window's pixels change on the screen, seen from the X server: counts the updates of
// the top-level window with the given title over some seconds (damage reports; the requests that
// draw one frame come within a few milliseconds of each other and count once). Used by
// host_desktop.sh.
//
//   window_updates <title> <seconds>
// prints "<updates> updates in <seconds> s, <per second>/s", or "none" when no such window shows.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "window_title.hpp"

namespace {

using Clock = std::chrono::steady_clock;
// Damage closer than this to the last one belongs to the same frame.
constexpr auto kSameFrame = std::chrono::milliseconds(4);

// The mapped window with the title, searched from `under` down.
std::optional<Window> find_window(Display* display, Window under, std::string_view title) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
    if (title_of(display, children[i]) == title) {
      found = children[i];
    } else {
      found = find_window(display, children[i], title);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_updates <title> <seconds>\n");
    return 2;
  }
  const double seconds = std::strtod(argv[2], nullptr);
  Display* display = XOpenDisplay(nullptr);
  int event_base = 0;
  int error_base = 0;
  if (display == nullptr || XDamageQueryExtension(display, &event_base, &error_base) == 0) {
    std::fprintf(stderr, "window_updates: no X display with the damage extension\n");
    return 2;
  }
  const auto window = find_window(display, DefaultRootWindow(display), argv[1]);
  if (!window) {
    std::puts("none");
    return 1;
  }
  const Damage damage = XDamageCreate(display, *window, XDamageReportNonEmpty);
  XSync(display, False);
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  long updates = 0;
  std::optional<Clock::time_point> last;
  while (Clock::now() < end) {
    if (XPending(display) == 0) {
      pollfd ready{ConnectionNumber(display), POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      (void)poll(&ready, 1, static_cast<int>(std::max<long long>(left, 0)));
      continue;
    }
    XEvent event{};
    XNextEvent(display, &event);
    if (event.type != event_base + XDamageNotify) continue;
    const auto now = Clock::now();
    if (!last || now - *last > kSameFrame) ++updates;
    last = now;
    XDamageSubtract(display, damage, None, None);
  }
  std::printf("%ld updates in %.0f s, %.2f/s\n", updates, seconds, static_cast<double>(updates) / seconds);
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  return 0;
}
