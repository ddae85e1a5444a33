// Desktop test of the idle stroll in the real program: started as at login and left alone, with
// the pointer resting over a transparent part of her window (the one place where it neither
// covers her nor lies outside her window), her window walks along its row on its own once the
// user has been quiet long enough, and not before. Run it through run_desktop.sh:
//   stroll_desktop --out <folder> [--compositor-pid <pid>] <program>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "child_process.hpp"
#include "smoke_checks.hpp"

namespace pemo::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The user is idle for a stroll from 18 s of quiet on, and the first walk comes 24 s after the
// stroll was first allowed: no walk can start sooner than this after the program started.
constexpr auto kEarliestWalk = 42s;
// Long enough for the first walk on a busy machine; it is due at about 42 s.
constexpr auto kLatestWalk = 150s;
constexpr auto kWindowShown = 60s;
// Logical pixels from her window's top-left: above her head, where nothing of her is drawn while
// no bubble shows.
constexpr int kTransparentDx = 90;
constexpr int kTransparentDy = 8;
// Her window's size and the screen the desktop runner gives (1280 x 800): her strolls keep x from
// 16 px right of its left edge to 196 px left of its right edge.
constexpr int kPetWidth = 180;
constexpr int kPetHeight = 220;
constexpr int kStrollMinX = 16;
constexpr int kStrollMaxX = 1280 - 196;

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

int failures = 0;

void report(bool ok, const std::string& name, const std::string& detail = {}) {
  std::cout << (ok ? "ok: " : "FAIL: ") << name << (detail.empty() ? "" : " (" + detail + ")") << "\n";
  if (!ok) ++failures;
}

std::string seconds_since(Clock::time_point from, Clock::time_point to) {
  return std::to_string(std::chrono::duration<double>(to - from).count()) + " s";
}

bool still_running(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == 0;
}

// Her window: the program's window titled with her name, at her size, shown.
std::optional<unsigned long> wait_for_pet_window(pid_t program) {
  const auto deadline = Clock::now() + kWindowShown;
  while (Clock::now() < deadline && still_running(program)) {
    for (const unsigned long xid : windows_titled("汀禾")) {
      const auto s = query_x_window(xid);
      if (s && s->viewable && s->width == kPetWidth && s->height == kPetHeight) return xid;
    }
    poll(nullptr, 0, 100);
  }
  return std::nullopt;
}

struct Spot {
  int x = 0;
  int y = 0;
};

std::optional<Spot> position_of(Display* d, unsigned long xid) {
  int x = 0;
  int y = 0;
  Window child = 0;
  if (XTranslateCoordinates(d, xid, DefaultRootWindow(d), 0, 0, &x, &y, &child) == 0) return std::nullopt;
  return Spot{x, y};
}

std::optional<Spot> pointer_at(Display* d) {
  Window root = 0;
  Window child = 0;
  Spot at;
  int wx = 0;
  int wy = 0;
  unsigned int mask = 0;
  if (XQueryPointer(d, DefaultRootWindow(d), &root, &child, &at.x, &at.y, &wx, &wy, &mask) == 0) return std::nullopt;
  return at;
}

// Waits for her window to be moved away from `from` (the server tells every move of it), until
// `deadline` or until the program ends.
std::optional<Spot> wait_for_move(Display* d, unsigned long xid, Spot from, Clock::time_point deadline, pid_t program) {
  while (Clock::now() < deadline && still_running(program)) {
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 500);  // a wake-up at least twice a second to notice the program's end
    while (XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
    }
    const auto now = position_of(d, xid);
    if (now && now->x != from.x) return now;
  }
  return std::nullopt;
}

// Her window may be shown where the window system first puts it (the top-left corner) and docked at
// the bottom right of the screen only a moment later; a walk starts from the dock.
std::optional<Spot> wait_for_dock(Display* d, unsigned long xid, Clock::time_point deadline, pid_t program) {
  const int screen_width = DisplayWidth(d, DefaultScreen(d));
  const int screen_height = DisplayHeight(d, DefaultScreen(d));
  while (Clock::now() < deadline && still_running(program)) {
    const auto now = position_of(d, xid);
    if (now && now->x >= screen_width / 2 && now->y >= screen_height / 2) return now;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 100);
    while (XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
    }
  }
  return std::nullopt;
}

// Windows come and go between the listing of the screen's windows and the reading of one (the
// program's start makes and drops a few): Xlib's own handler would end this test on the first
// that is gone. A window gone is simply not hers.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

int run(const std::filesystem::path& out, const std::string& program) {
  XSetErrorHandler(ignore_x_error);
  const auto started = Clock::now();
  const Child pemo({program, "--autostart"}, out / "program.log");  // as at login: no first-run panel
  if (!pemo.started()) {
    report(false, "the program starts", program);
    return 1;
  }
  const auto pet = wait_for_pet_window(pemo.pid());
  report(pet.has_value(), "her window is shown");
  if (!pet) return 1;
  const DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) {
    report(false, "the display opens");
    return 1;
  }
  XSelectInput(d.get(), *pet, StructureNotifyMask);
  const auto home = wait_for_dock(d.get(), *pet, started + kEarliestWalk, pemo.pid());
  report(home.has_value(), "her window is docked at the bottom right");
  if (!home) return 1;
  XWarpPointer(d.get(), None, DefaultRootWindow(d.get()), 0, 0, 0, 0, home->x + kTransparentDx,
               home->y + kTransparentDy);
  XSync(d.get(), False);
  const auto pointer = pointer_at(d.get());
  report(pointer && pointer->x == home->x + kTransparentDx && pointer->y == home->y + kTransparentDy,
         "the pointer rests over a transparent part of her window");

  const auto moved = wait_for_move(d.get(), *pet, *home, started + kLatestWalk, pemo.pid());
  const auto moved_at = Clock::now();
  const std::string where = "from (" + std::to_string(home->x) + ", " + std::to_string(home->y) + ")";
  report(moved.has_value(), "left alone, her window's x changes on its own",
         moved
             ? where + " to x " + std::to_string(moved->x) + " " + seconds_since(started, moved_at) + " after the start"
             : where + ", still there " + seconds_since(started, moved_at) + " after the start");
  if (!moved) return 1;
  report(moved_at - started >= kEarliestWalk, "she walks only once the user has been quiet long enough",
         seconds_since(started, moved_at) + " after the start");
  report(moved->y == home->y && moved->x >= kStrollMinX && moved->x <= kStrollMaxX,
         "she walks along her row, inside her stroll range",
         "at (" + std::to_string(moved->x) + ", " + std::to_string(moved->y) + ")");
  report(still_running(pemo.pid()), "the program still runs");
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace pemo::e2e

int main(int argc, char** argv) {
  std::filesystem::path out;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--out") out = argv[i + 1];
  }
  if (out.empty() || argc < 4) {
    std::cerr << "usage: stroll_desktop --out <folder> [--compositor-pid <pid>] <program>\n";
    return 2;
  }
  return pemo::e2e::run(out, argv[argc - 1]);
}
