// Desktop: what the program asks of the rest of the user's desktop, outside its own windows: the
// window in front and its process, making a window active again, the facts of a window, the
// stacking order, the monitors and a process's executable. The rules built on these answers live
// in the core (sensing/desktop_queries). The X11 backend (x11/) answers it over
// EWMH; the simulated desktop (doubles/) is scripted by tests; NoDesktop answers for a program
// without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.hpp"
#include "platform/raw_input.hpp"

namespace pemo::platform {

// A top-level window of some application, as the desktop reports it now.
struct DesktopWindow {
  std::uint64_t id = 0;    // the desktop's window id; ids are reused once a window is gone
  std::uint32_t pid = 0;   // its process; 0 when the window does not say
  bool visible = false;    // mapped (shown on the screen or on another workspace)
  bool minimised = false;  // hidden by the window manager (iconic)
  bool operator==(const DesktopWindow&) const = default;
};

// The kind a window says it is (on X11 its _NET_WM_WINDOW_TYPE).
enum class WindowType : std::uint8_t { normal, desktop, dock, utility, tooltip, notification, other };

// What the desktop queries read of one top-level window; rectangles in physical pixels.
struct WindowFacts {
  DesktopWindow window;
  PhysicalRect frame;  // the window with its manager's frame around it
  WindowType type = WindowType::normal;
  bool fullscreen = false;            // the window asks to cover its monitor
  bool above = false;                 // kept above normal windows (or placed there without a manager)
  bool layered = false;               // blended with what lies below (an opacity or a visual with alpha)
  std::optional<std::uint8_t> alpha;  // its constant opacity, when it has one
  bool input_empty = false;           // pointer input passes through it
  bool takes_no_focus = false;        // it asks never to be given the keyboard focus
  std::string class_name;
  bool operator==(const WindowFacts&) const = default;
};

// The pointer as a poll sees it: physical position and the left and right buttons.
struct PointerNow {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool left = false;
  bool right = false;
  bool operator==(const PointerNow&) const = default;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // The program's own process id, to tell its windows from the others.
  [[nodiscard]] virtual std::uint32_t own_pid() const = 0;
  // The active window, or none when nothing is active (or the desktop cannot say).
  [[nodiscard]] virtual std::optional<DesktopWindow> foreground_window() const = 0;
  // Window `id` as it is now, or none when it no longer exists.
  [[nodiscard]] virtual std::optional<DesktopWindow> window(std::uint64_t id) const = 0;
  // Asks the window manager to make `id` the active window (as a pager or task bar would).
  virtual Status activate(std::uint64_t id) = 0;
  // The facts of window `id`, or none when it no longer exists.
  [[nodiscard]] virtual std::optional<WindowFacts> window_facts(std::uint64_t id) const = 0;
  // The top-level windows from the topmost down, at most `limit`; a backend may leave out windows
  // that are not shown.
  [[nodiscard]] virtual std::vector<std::uint64_t> windows_from_top(std::size_t limit) const = 0;
  // The monitors with their work areas and the scale the program draws at; empty when unknown.
  [[nodiscard]] virtual std::vector<Monitor> monitors() const = 0;
  // The path of the process's executable, else its command name; empty when it cannot be read.
  [[nodiscard]] virtual std::string process_image(std::uint32_t pid) const = 0;

  // Starts handing the raw keyboard and mouse input of the whole desktop to `sink`, once per
  // process: later calls do nothing. The sink and its counters outlive the watcher.
  virtual void start_raw_input(RawInputSink& sink) = 0;
  // Starts handing focus changes and moves of the tracked process's windows to `sink` the same way.
  virtual void start_window_events(RawInputSink& sink) = 0;
  // Ctrl, Alt, AltGr, Meta or Super is down now (Shift is not a modifier here).
  [[nodiscard]] virtual bool modifier_held() const = 0;
  // The pointer now, for the polling fallback; none when it cannot be read.
  [[nodiscard]] virtual std::optional<PointerNow> pointer() const = 0;
};

// A program without a display: nothing is in front and nothing can be activated.
class NoDesktop final : public Desktop {
 public:
  [[nodiscard]] std::uint32_t own_pid() const override { return 0; }
  [[nodiscard]] std::optional<DesktopWindow> foreground_window() const override { return std::nullopt; }
  [[nodiscard]] std::optional<DesktopWindow> window(std::uint64_t) const override { return std::nullopt; }
  Status activate(std::uint64_t) override { return std::unexpected(std::string("no desktop")); }
  [[nodiscard]] std::optional<WindowFacts> window_facts(std::uint64_t) const override { return std::nullopt; }
  [[nodiscard]] std::vector<std::uint64_t> windows_from_top(std::size_t) const override { return {}; }
  [[nodiscard]] std::vector<Monitor> monitors() const override { return {}; }
  [[nodiscard]] std::string process_image(std::uint32_t) const override { return {}; }
  void start_raw_input(RawInputSink&) override {}
  void start_window_events(RawInputSink&) override {}
  [[nodiscard]] bool modifier_held() const override { return false; }
  [[nodiscard]] std::optional<PointerNow> pointer() const override { return std::nullopt; }
};

}  // namespace pemo::platform
