// Host: what the web-view framework gives the program. Windows by label, events to every page,
// page calls to the command dispatcher, the main thread, tray and menus, global shortcuts,
// launch at login, clipboard, URL opener and application-data folders. The Linux backend
// (linux/) implements it with GTK and WebKitGTK; the simulated backend (sim/) records every call.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemo::platform {

// Result of a host operation: nothing, or the operation's display text.
using Status = std::expected<void, std::string>;
template <class T>
using Result = std::expected<T, std::string>;

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

// X11 keeps window sizes in 16 bits (at most 32,767) and positions as signed 16-bit values; a
// larger request would wrap. Every native move and resize goes through these.
inline constexpr std::int32_t kMaxWindowCoordinate = 32767;
inline constexpr std::int32_t kMinWindowCoordinate = -32768;
[[nodiscard]] constexpr PhysicalSize clamp_window_size(PhysicalSize s) {
  const auto cap = static_cast<std::uint32_t>(kMaxWindowCoordinate);
  return {s.width > cap ? cap : s.width, s.height > cap ? cap : s.height};
}
[[nodiscard]] constexpr PhysicalPosition clamp_window_position(PhysicalPosition p) {
  const auto clamp = [](std::int32_t v) {
    return v < kMinWindowCoordinate ? kMinWindowCoordinate : (v > kMaxWindowCoordinate ? kMaxWindowCoordinate : v);
  };
  return {clamp(p.x), clamp(p.y)};
}

struct PhysicalRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalRect&) const = default;
};

// One monitor in physical pixels (application pixels times `scale`).
struct Monitor {
  PhysicalRect geometry;
  PhysicalRect work_area;  // without panels and docks
  double scale = 1.0;
  bool primary = false;
  bool operator==(const Monitor&) const = default;
};

// Extended window styles the program switches, with the values Windows gives them so the rules
// that combine them read as specified; a backend maps each onto its own means.
namespace window_style {
inline constexpr std::uint32_t kDlgModalFrame = 0x00000001;
inline constexpr std::uint32_t kTransparent = 0x00000020;  // pointer input passes through
inline constexpr std::uint32_t kToolWindow = 0x00000080;   // utility window, no task-bar entry
inline constexpr std::uint32_t kWindowEdge = 0x00000100;
inline constexpr std::uint32_t kClientEdge = 0x00000200;
inline constexpr std::uint32_t kStaticEdge = 0x00020000;
inline constexpr std::uint32_t kAppWindow = 0x00040000;
inline constexpr std::uint32_t kLayered = 0x00080000;
inline constexpr std::uint32_t kNoActivate = 0x08000000;  // never takes the keyboard focus
}  // namespace window_style

// One window of the application configuration.
struct WindowSpec {
  std::string label;
  std::string page;  // e.g. "pet.html", served from the embedded assets
  std::string title;
  double width = 0;  // logical pixels
  double height = 0;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool resizable = true;
  bool focus_on_show = true;
  bool focusable = true;
  bool visible = true;
  bool transparent = true;
  bool decorations = false;
  bool always_on_top = true;
  bool skip_taskbar = true;
  bool shadow = false;
  bool accept_first_mouse = true;
};

enum class WindowEventKind : std::uint8_t {
  moved,
  resized,
  focused,
  unfocused,
  scale_changed,
  close_requested,
  destroyed
};

struct WindowEvent {
  std::string label;
  WindowEventKind kind = WindowEventKind::moved;
  PhysicalPosition position;  // moved
  PhysicalSize size;          // resized
  double scale = 1.0;         // scale_changed
};

// A page call as the dispatcher sees it. `args_json` is the JSON object text of the arguments,
// or nullopt when the page sent a raw bytes payload.
struct PageCall {
  std::string command;
  std::optional<std::string> args_json;
  std::string window_label;
};

// The answer to a page call: the result as JSON text, or a rejection message (sent to the page as a
// JSON string).
using PageAnswer = std::expected<std::string, std::string>;
using Responder = std::function<void(PageAnswer)>;
// Returns false when the command name is not handled; the host then rejects with its own text.
using CommandHandler = std::function<bool(const PageCall&, Responder)>;

enum class MenuItemKind : std::uint8_t { item, check, submenu, separator };

struct MenuItem {
  MenuItemKind kind = MenuItemKind::item;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::vector<MenuItem> children;  // submenu
};

enum class TrayClick : std::uint8_t { left_up, left_down, right_up, right_down, double_click };

struct TrayIcon {
  std::vector<unsigned char> png;  // icon image
  std::string tooltip;
  std::vector<MenuItem> menu;
};

enum class ShortcutState : std::uint8_t { pressed, released };

// Asset served to the pages: bytes already decompressed and its content type.
struct ServedAsset {
  std::string bytes;
  std::string content_type;
};
using AssetResolver = std::function<std::optional<ServedAsset>(std::string_view path)>;

struct HostHandlers {
  CommandHandler command;
  std::function<void(const WindowEvent&)> window_event;
  std::function<void(std::string_view menu_id)> menu;
  std::function<void(TrayClick)> tray;
  std::function<void(std::string_view shortcut, ShortcutState)> shortcut;
};

class Host {
 public:
  virtual ~Host() = default;

  // Start-up: handlers and assets first, then the loop creates the windows in order and calls
  // `on_ready` once on the main thread. Returns when the loop ends (exit code).
  virtual void set_handlers(HostHandlers handlers) = 0;
  virtual void set_assets(AssetResolver resolver) = 0;
  [[nodiscard]] virtual Result<int> run(const std::vector<WindowSpec>& windows, std::function<void()> on_ready) = 0;
  // Ends the process's event loop (run() returns `code`); any thread, before the loop runs too.
  virtual void exit(int code) = 0;

  // Main thread: run `fn` there and wait (inline when already on it): its failure is the text of
  // what `fn` threw, or "stopped" when the main loop ended first. Or post without waiting (always
  // queued, dropped once the main loop has ended).
  virtual Status call_on_main(const std::function<void()>& fn) = 0;
  virtual void post_to_main(std::function<void()> fn) = 0;
  [[nodiscard]] virtual bool on_main_thread() const = 0;

  // The stop, on the main thread after run() returned: first no more main-thread work (posts
  // refused, waiters released), so the threads that still use the host can end; once they are
  // joined, the windows, the tray and the shortcuts close.
  virtual void close_main_queue() = 0;
  virtual void close_windows() = 0;

  // Windows by label.
  [[nodiscard]] virtual bool has_window(std::string_view label) const = 0;
  virtual Status show(std::string_view label) = 0;
  virtual Status hide(std::string_view label) = 0;
  virtual Status set_focus(std::string_view label) = 0;
  virtual Status set_position(std::string_view label, PhysicalPosition position) = 0;
  virtual Status set_size(std::string_view label, PhysicalSize size) = 0;
  virtual Status set_always_on_top(std::string_view label, bool on_top) = 0;
  virtual Status set_ignore_cursor_events(std::string_view label, bool ignore) = 0;
  [[nodiscard]] virtual Result<PhysicalPosition> outer_position(std::string_view label) const = 0;
  [[nodiscard]] virtual Result<PhysicalSize> outer_size(std::string_view label) const = 0;
  [[nodiscard]] virtual Result<double> scale_factor(std::string_view label) const = 0;
  [[nodiscard]] virtual Result<bool> is_visible(std::string_view label) const = 0;
  [[nodiscard]] virtual Result<bool> is_focused(std::string_view label) const = 0;
  virtual Status popup_menu(std::string_view label, const std::vector<MenuItem>& items) = 0;
  virtual Status unminimise(std::string_view label) = 0;
  [[nodiscard]] virtual Result<bool> is_minimised(std::string_view label) const = 0;
  virtual Status set_focusable(std::string_view label, bool focusable) = 0;
  virtual Status set_resizable(std::string_view label, bool resizable) = 0;
  virtual Status set_on_all_workspaces(std::string_view label, bool all) = 0;
  // The window's extended style bits (window_style::k…) and their change.
  [[nodiscard]] virtual Result<std::uint32_t> extended_style(std::string_view label) const = 0;
  virtual Status set_extended_style(std::string_view label, std::uint32_t style) = 0;

  // Monitors of the desktop in the window system's order; the one that holds a window now (none
  // when it is on none).
  [[nodiscard]] virtual Result<std::vector<Monitor>> monitors() const = 0;
  [[nodiscard]] virtual Result<std::optional<Monitor>> monitor_of(std::string_view label) const = 0;

  // Events to every page of every window.
  virtual Status emit(std::string_view event, const std::string& payload_json) = 0;
  // The same, with the payload `draw` gives on the main thread as the event is delivered: until
  // then a producer may go on adding to what the event will carry.
  virtual Status emit_drawn(std::string_view event, std::function<std::string()> draw) = 0;

  // Tray and its menu; entries changed in place by id.
  virtual Status set_tray(const TrayIcon& icon) = 0;
  virtual Status set_menu_text(std::string_view id, std::string_view text) = 0;
  virtual Status set_menu_checked(std::string_view id, bool checked) = 0;

  // Global shortcuts: parse and register one, or drop all of the program's.
  virtual Status register_shortcut(std::string_view shortcut) = 0;
  virtual Status unregister_all_shortcuts() = 0;
  // One shortcut that counts only while the keyboard focus is in one window of another
  // application (its X window id): its presses reach the shortcut handler as a global shortcut's
  // do, and that window never sees them. A new one replaces the one held;
  // unregister_all_shortcuts leaves it alone.
  virtual Status register_window_shortcut(std::string_view shortcut, std::uint64_t window) = 0;
  virtual Status unregister_window_shortcut() = 0;

  // Launch at login (the entry starts the program with "--autostart").
  [[nodiscard]] virtual Result<bool> autostart_enabled() const = 0;
  virtual Status set_autostart(bool enabled) = 0;

  virtual Status write_clipboard(std::string_view text) = 0;
  [[nodiscard]] virtual Result<std::string> read_clipboard() const = 0;
  virtual Status open_url(std::string_view url) = 0;

  // The roaming application-data folder of the program (created if missing).
  [[nodiscard]] virtual Result<std::filesystem::path> app_data_dir() const = 0;
  // The local (machine-specific) application-data folder.
  [[nodiscard]] virtual Result<std::filesystem::path> local_data_dir() const = 0;
};

}  // namespace pemo::platform
