// Start-up timing seen from the X server: starts a program and prints how long after its exec a
// top-level window with the given title was mapped, and how long until that window's area on the
// screen first showed the page's pixels (the desktop is one colour, read before the start, so a
// transparent or not yet painted window leaves its area as it was). Used by host_desktop.sh.
// With --alt-s <panel title>, 5 s after those first pixels it presses Alt+S (XTest) and also times
// the press to the first pixels of the window with that title (the panel's first show).
//
//   first_pixel_probe [--alt-s <panel title>] <title> <program> [arguments...]
// prints "mapped <ms> first_pixel <ms>" (or "none"), then " alt_s_to_panel_pixels <ms>" with
// --alt-s, and stops the program (its process id).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "support/xtest_keys.hpp"
#include "window_title.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned long kDesktop = 0x3366cc;
constexpr auto kGiveUp = std::chrono::seconds(20);
// A page's pixels: a good share of the window differs from the desktop, but not all of it (a
// window painted black or white all over is not the page yet).
constexpr double kMinShare = 0.03;
constexpr double kMaxShare = 0.95;

struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

std::optional<Area> area_of(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return Area{x, y, attributes.width, attributes.height};
}

bool far_from(unsigned long pixel, unsigned long desktop) {
  const auto channel = [](unsigned long p, int shift) { return static_cast<int>((p >> shift) & 0xff); };
  int distance = 0;
  for (const int shift : {0, 8, 16}) distance += std::abs(channel(pixel, shift) - channel(desktop, shift));
  return distance > 24;
}

// What the screen shows at a point, read from the root window: what the user sees, the
// compositing manager's drawing included.
unsigned long screen_pixel(Display* display, int x, int y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

// Whether the screen under the window shows the page.
bool page_on_screen(Display* display, const Area& area, unsigned long desktop) {
  const int screen_w = DisplayWidth(display, DefaultScreen(display));
  const int screen_h = DisplayHeight(display, DefaultScreen(display));
  const int x = std::max(0, area.x);
  const int y = std::max(0, area.y);
  const int w = std::min(area.width, screen_w - x);
  const int h = std::min(area.height, screen_h - y);
  if (w <= 0 || h <= 0) return false;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  long differing = 0;
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) differing += far_from(XGetPixel(image, column, row), desktop) ? 1 : 0;
  }
  XDestroyImage(image);
  const double share = static_cast<double>(differing) / (static_cast<double>(w) * h);
  return share >= kMinShare && share <= kMaxShare;
}

// Without a compositing manager the root's background is what shows; with one, the manager paints
// the desktop (a plain grey here) and this changes nothing.
unsigned long paint_desktop(Display* display) {
  const Window root = DefaultRootWindow(display);
  XSetWindowBackground(display, root, kDesktop);
  XClearWindow(display, root);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return screen_pixel(display, DisplayWidth(display, DefaultScreen(display)) / 2,
                      DisplayHeight(display, DefaultScreen(display)) / 2);
}

long ms_since(Clock::time_point start) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Watches for a window with the title to be mapped and its page to show; the times from `start`.
struct Shown {
  std::optional<long> mapped;
  std::optional<long> first_pixel;
};

Shown watch_window(Display* display, const std::string& title, Clock::time_point start, unsigned long desktop) {
  Shown shown;
  Window window = 0;
  while (!shown.first_pixel && Clock::now() - start < kGiveUp) {
    while (XPending(display) > 0) {
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type == MapNotify && !shown.mapped && title_of(display, event.xmap.window) == title) {
        shown.mapped = ms_since(start);
        window = event.xmap.window;
      }
    }
    if (shown.mapped) {
      if (const auto area = area_of(display, window); area && page_on_screen(display, *area, desktop))
        shown.first_pixel = ms_since(start);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return shown;
}

std::string shown_ms(const std::optional<long>& ms) { return ms ? std::to_string(*ms) : std::string("none"); }

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  std::optional<std::string> panel_title;
  if (argc > 2 && std::string_view(argv[1]) == "--alt-s") {
    panel_title = argv[2];
    first = 3;
  }
  if (argc < first + 2) {
    std::cerr << "usage: first_pixel_probe [--alt-s <panel title>] <title> <program> [arguments...]\n";
    return 2;
  }
  const std::string title = argv[first];
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::cerr << "first_pixel_probe: no X display\n";
    return 2;
  }
  const unsigned long desktop = paint_desktop(display);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[first + 1], argv + first + 1);
    _exit(127);
  }
  const Shown pet = watch_window(display, title, start, desktop);
  std::cout << "mapped " << shown_ms(pet.mapped) << " first_pixel " << shown_ms(pet.first_pixel);
  bool complete = pet.first_pixel.has_value();
  if (panel_title && complete) {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const auto pressed = Clock::now();
    pemo::testing::press_alt_s(display);
    const Shown panel = watch_window(display, *panel_title, pressed, desktop);
    std::cout << " alt_s_to_panel_pixels " << shown_ms(panel.first_pixel);
    complete = panel.first_pixel.has_value();
  }
  std::cout << std::endl;
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return complete ? 0 : 1;
}
