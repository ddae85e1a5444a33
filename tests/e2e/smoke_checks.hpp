// What the desktop smoke test reads from the X server and the screen, outside the host.
#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pemo::e2e {

struct XWindowState {
  bool viewable = false;
  int x = 0;  // the window's top-left corner on the root window
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<std::string> net_wm_state;
  std::vector<std::string> window_type;  // _NET_WM_WINDOW_TYPE
  std::vector<long> frame_extents;       // _NET_FRAME_EXTENTS: left, right, top, bottom (empty: none set)
  bool accepts_input = true;             // WM_HINTS input field
  std::string title;
};

[[nodiscard]] std::expected<XWindowState, std::string> query_x_window(unsigned long xid);
// The root window's _NET_ACTIVE_WINDOW (0 when none is set).
[[nodiscard]] std::expected<unsigned long, std::string> active_x_window();

// Listens on the root window for the requests clients send the window manager (client messages of
// one type, for example _NET_ACTIVE_WINDOW or _NET_WM_MOVERESIZE), as the window manager receives
// them; with `first_datum` only the messages whose first value is that (a pager's activation: 2).
class RootClientMessages {
 public:
  explicit RootClientMessages(const char* message_type, std::optional<long> first_datum = std::nullopt);
  ~RootClientMessages();
  RootClientMessages(const RootClientMessages&) = delete;
  RootClientMessages& operator=(const RootClientMessages&) = delete;
  // How many requests for `xid` arrived since this listener started.
  [[nodiscard]] int count_for(unsigned long xid);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Counts the changes of one property of the root window (for example _NET_ACTIVE_WINDOW), each
// write counted even when it sets the same value again.
class RootPropertyChanges {
 public:
  explicit RootPropertyChanges(const char* property);
  ~RootPropertyChanges();
  RootPropertyChanges(const RootPropertyChanges&) = delete;
  RootPropertyChanges& operator=(const RootPropertyChanges&) = delete;
  // How many writes the server has reported since this listener started.
  [[nodiscard]] int count();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Presses Alt+S through XTest and waits for a window to be mapped or unmapped, on a connection of
// its own (for timing the panel shortcut).
class MapWatch {
 public:
  explicit MapWatch(unsigned long xid);
  ~MapWatch();
  MapWatch(const MapWatch&) = delete;
  MapWatch& operator=(const MapWatch&) = delete;
  void press_alt_s();
  // Waits up to five seconds for the window to be mapped (`mapped`) or unmapped.
  [[nodiscard]] bool wait(bool mapped);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether a window manager announces itself on the root window (_NET_SUPPORTING_WM_CHECK).
[[nodiscard]] bool window_manager_running();

// Number of rectangles of the window's bounding shape (1 when it is not shaped).
[[nodiscard]] std::expected<int, std::string> bounding_shape_rectangles(unsigned long xid);
// Number of rectangles of the window's input shape (0: every press passes through it).
[[nodiscard]] std::expected<int, std::string> input_shape_rectangles(unsigned long xid);
// The window manager's frame around a client: its ancestor just below the root (itself when unframed).
[[nodiscard]] std::expected<unsigned long, std::string> top_level_of(unsigned long xid);

// The sizes of the pictures a window's _NET_WM_ICON holds, in order (width x height each).
[[nodiscard]] std::expected<std::vector<std::pair<long, long>>, std::string> window_icon_sizes(unsigned long xid);
// Every window anywhere below the root whose _NET_WM_NAME is `title`.
[[nodiscard]] std::vector<unsigned long> windows_titled(const std::string& title);
// Whether a client owns the selection `name` (for example a tray manager, "_NET_SYSTEM_TRAY_S0").
[[nodiscard]] bool selection_owned(const char* name);
// Whether another client holds the pointer grabbed (as an open menu does).
[[nodiscard]] bool pointer_grabbed_elsewhere();

// Paints the desktop behind every window in one colour (0xRRGGBB), so what shows through is known.
void set_root_background(unsigned long rgb);

using Rgba = std::array<int, 4>;

struct Screenshot {
  int width = 0;
  int height = 0;
  bool has_alpha = false;
  std::vector<Rgba> pixels;
  [[nodiscard]] Rgba at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Both need the GTK main thread.
[[nodiscard]] std::expected<Screenshot, std::string> capture_root(int x, int y, int width, int height,
                                                                  const std::filesystem::path& png);
[[nodiscard]] std::expected<Screenshot, std::string> capture_window(unsigned long xid,
                                                                    const std::filesystem::path& png);

}  // namespace pemo::e2e
