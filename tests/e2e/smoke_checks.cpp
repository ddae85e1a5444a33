#include "smoke_checks.hpp"

#include <chrono>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <poll.h>

#include "support/xtest_keys.hpp"

namespace pemo::e2e {
namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::vector<std::string> atom_list(Display* d, Window w, const char* property) {
  std::vector<std::string> names;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 64, False, XA_ATOM, &type, &format, &count, &rest,
                         &data) != Success ||
      data == nullptr) {
    return names;
  }
  const auto* atoms = reinterpret_cast<const Atom*>(data);
  for (unsigned long i = 0; i < count; ++i) {
    char* name = XGetAtomName(d, atoms[i]);
    names.emplace_back(name);
    XFree(name);
  }
  XFree(data);
  return names;
}

std::vector<long> cardinal_list(Display* d, Window w, const char* property, long max_items = 64) {
  std::vector<long> values;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, max_items, False, XA_CARDINAL, &type, &format,
                         &count, &rest, &data) != Success ||
      data == nullptr) {
    return values;
  }
  const auto* items = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items as longs
  values.assign(items, items + count);
  XFree(data);
  return values;
}

std::string utf8_property(Display* d, Window w, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 1024, False, XInternAtom(d, "UTF8_STRING", False),
                         &type, &format, &count, &rest, &data) != Success ||
      data == nullptr) {
    return {};
  }
  std::string text(reinterpret_cast<const char*>(data), count);
  XFree(data);
  return text;
}

Screenshot from_pixbuf(GdkPixbuf* pixbuf) {
  Screenshot shot;
  shot.width = gdk_pixbuf_get_width(pixbuf);
  shot.height = gdk_pixbuf_get_height(pixbuf);
  shot.has_alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* bytes = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const guchar* p = bytes + y * stride + x * channels;
      shot.pixels.push_back({p[0], p[1], p[2], channels == 4 ? p[3] : 255});
    }
  }
  return shot;
}

std::expected<Screenshot, std::string> save(GdkPixbuf* pixbuf, const std::filesystem::path& png) {
  if (pixbuf == nullptr) return std::unexpected(std::string("nothing captured"));
  GError* error = nullptr;
  gdk_pixbuf_save(pixbuf, png.c_str(), "png", &error, nullptr);
  if (error != nullptr) {
    std::string message = error->message;
    g_error_free(error);
    g_object_unref(pixbuf);
    return std::unexpected(message);
  }
  Screenshot shot = from_pixbuf(pixbuf);
  g_object_unref(pixbuf);
  return shot;
}

}  // namespace

std::expected<XWindowState, std::string> query_x_window(unsigned long xid) {
  const DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return std::unexpected(std::string("cannot open the display"));
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(d.get(), xid, &attributes) == 0) return std::unexpected(std::string("no such window"));
  XWindowState state;
  state.viewable = attributes.map_state == IsViewable;
  state.width = attributes.width;
  state.height = attributes.height;
  Window child = 0;
  (void)XTranslateCoordinates(d.get(), xid, attributes.root, 0, 0, &state.x, &state.y, &child);
  state.net_wm_state = atom_list(d.get(), xid, "_NET_WM_STATE");
  state.window_type = atom_list(d.get(), xid, "_NET_WM_WINDOW_TYPE");
  state.frame_extents = cardinal_list(d.get(), xid, "_NET_FRAME_EXTENTS");
  if (XWMHints* hints = XGetWMHints(d.get(), xid)) {
    if ((hints->flags & InputHint) != 0) state.accepts_input = hints->input != False;
    XFree(hints);
  }
  state.title = utf8_property(d.get(), xid, "_NET_WM_NAME");
  return state;
}

std::expected<unsigned long, std::string> active_x_window() {
  const DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return std::unexpected(std::string("cannot open the display"));
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d.get(), DefaultRootWindow(d.get()), XInternAtom(d.get(), "_NET_ACTIVE_WINDOW", False), 0, 1,
                         False, XA_WINDOW, &type, &format, &count, &rest, &data) != Success ||
      data == nullptr) {
    return 0UL;
  }
  const unsigned long active = count == 1 ? *reinterpret_cast<const unsigned long*>(data) : 0UL;
  XFree(data);
  return active;
}

struct RootClientMessages::State {
  DisplayPtr display{XOpenDisplay(nullptr)};
  Atom type = 0;
  std::optional<long> first_datum;
  std::map<unsigned long, int> seen;
};

RootClientMessages::RootClientMessages(const char* message_type, std::optional<long> first_datum)
    : state_(std::make_unique<State>()) {
  if (!state_->display) return;
  state_->type = XInternAtom(state_->display.get(), message_type, False);
  state_->first_datum = first_datum;
  XSelectInput(state_->display.get(), DefaultRootWindow(state_->display.get()), SubstructureNotifyMask);
  XSync(state_->display.get(), False);
}

RootClientMessages::~RootClientMessages() = default;

int RootClientMessages::count_for(unsigned long xid) {
  Display* d = state_->display.get();
  if (d == nullptr) return 0;
  XSync(d, False);
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != ClientMessage || e.xclient.message_type != state_->type) continue;
    if (!state_->first_datum || e.xclient.data.l[0] == *state_->first_datum) ++state_->seen[e.xclient.window];
  }
  return state_->seen[xid];
}

struct RootPropertyChanges::State {
  DisplayPtr display{XOpenDisplay(nullptr)};
  Atom property = 0;
  int seen = 0;
};

RootPropertyChanges::RootPropertyChanges(const char* property) : state_(std::make_unique<State>()) {
  if (!state_->display) return;
  state_->property = XInternAtom(state_->display.get(), property, False);
  XSelectInput(state_->display.get(), DefaultRootWindow(state_->display.get()), PropertyChangeMask);
  XSync(state_->display.get(), False);
}

RootPropertyChanges::~RootPropertyChanges() = default;

int RootPropertyChanges::count() {
  Display* d = state_->display.get();
  if (d == nullptr) return 0;
  XSync(d, False);
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == PropertyNotify && e.xproperty.atom == state_->property) ++state_->seen;
  }
  return state_->seen;
}

struct MapWatch::State {
  DisplayPtr display{XOpenDisplay(nullptr)};
  unsigned long window = 0;
};

MapWatch::MapWatch(unsigned long xid) : state_(std::make_unique<State>()) {
  state_->window = xid;
  if (!state_->display) return;
  XSelectInput(state_->display.get(), xid, StructureNotifyMask);
  XSync(state_->display.get(), False);
}

MapWatch::~MapWatch() = default;

void MapWatch::press_alt_s() {
  Display* d = state_->display.get();
  if (d == nullptr) return;
  testing::press_alt_s(d);
}

bool MapWatch::wait(bool mapped) {
  Display* d = state_->display.get();
  if (d == nullptr) return false;
  const int wanted = mapped ? MapNotify : UnmapNotify;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == wanted && e.xany.window == state_->window) return true;
    }
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    (void)::poll(&fd, 1, 50);
  }
  return false;
}

bool window_manager_running() {
  const DisplayPtr owned(XOpenDisplay(nullptr));
  Display* d = owned.get();
  if (d == nullptr) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0,
                                        1, False, XA_WINDOW, &type, &format, &count, &rest, &data) == Success &&
                     count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

void set_root_background(unsigned long rgb) {
  const DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return;
  const Window root = DefaultRootWindow(d.get());
  XSetWindowBackground(d.get(), root, rgb);
  XClearWindow(d.get(), root);
  XSync(d.get(), False);
}

std::expected<int, std::string> bounding_shape_rectangles(unsigned long xid) {
  const DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return std::unexpected(std::string("cannot open the display"));
  int count = 0;
  int ordering = 0;
  XRectangle* rects = XShapeGetRectangles(d.get(), xid, ShapeBounding, &count, &ordering);
  if (rects != nullptr) XFree(rects);
  return count;
}

std::expected<int, std::string> input_shape_rectangles(unsigned long xid) {
  const DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return std::unexpected(std::string("cannot open the display"));
  int count = 0;
  int ordering = 0;
  XRectangle* rects = XShapeGetRectangles(d.get(), xid, ShapeInput, &count, &ordering);
  if (rects != nullptr) XFree(rects);
  return count;
}

std::expected<unsigned long, std::string> top_level_of(unsigned long xid) {
  const DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return std::unexpected(std::string("cannot open the display"));
  Window current = xid;
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d.get(), current, &root, &parent, &children, &count) == 0)
      return std::unexpected(std::string("no such window"));
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) return current;
    current = parent;
  }
}

std::expected<std::vector<std::pair<long, long>>, std::string> window_icon_sizes(unsigned long xid) {
  const DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return std::unexpected(std::string("cannot open the display"));
  // Per picture: width, height, then width x height pixels.
  const std::vector<long> items = cardinal_list(d.get(), xid, "_NET_WM_ICON", 1L << 22);
  std::vector<std::pair<long, long>> sizes;
  for (std::size_t at = 0; at + 2 <= items.size();) {
    const long width = items[at];
    const long height = items[at + 1];
    if (width <= 0 || height <= 0) break;
    sizes.emplace_back(width, height);
    at += 2 + static_cast<std::size_t>(width * height);
  }
  return sizes;
}

namespace {

void collect_titled(Display* d, Window window, const std::string& title, std::vector<unsigned long>& found) {
  if (utf8_property(d, window, "_NET_WM_NAME") == title) found.push_back(window);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, window, &root, &parent, &children, &n) == 0) return;
  for (unsigned i = 0; i < n; ++i) collect_titled(d, children[i], title, found);
  if (children != nullptr) XFree(children);
}

}  // namespace

std::vector<unsigned long> windows_titled(const std::string& title) {
  std::vector<unsigned long> found;
  const DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return found;
  collect_titled(d.get(), DefaultRootWindow(d.get()), title, found);
  return found;
}

bool selection_owned(const char* name) {
  const DisplayPtr d(XOpenDisplay(nullptr));
  return d && XGetSelectionOwner(d.get(), XInternAtom(d.get(), name, False)) != None;
}

bool pointer_grabbed_elsewhere() {
  const DisplayPtr d(XOpenDisplay(nullptr));
  if (!d) return false;
  const int grabbed = XGrabPointer(d.get(), DefaultRootWindow(d.get()), False, ButtonPressMask, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime);
  if (grabbed == GrabSuccess) XUngrabPointer(d.get(), CurrentTime);
  XSync(d.get(), False);
  return grabbed == AlreadyGrabbed;
}

std::expected<Screenshot, std::string> capture_root(int x, int y, int width, int height,
                                                    const std::filesystem::path& png) {
  return save(gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, width, height), png);
}

std::expected<Screenshot, std::string> capture_window(unsigned long xid, const std::filesystem::path& png) {
  GdkWindow* window = gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), xid);
  if (window == nullptr) return std::unexpected(std::string("no such window"));
  auto result =
      save(gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window)), png);
  g_object_unref(window);
  return result;
}

}  // namespace pemo::e2e
