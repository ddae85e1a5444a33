// Desktop: what the program asks of the rest of the user's desktop, outside its own windows. This
// slice holds the window in front and its process, and making a window active again; the desktop
// queries of the perch and the companion loop extend it. The X11 backend (x11/) answers it over
// EWMH; the simulated desktop (sim/) is scripted by tests; NoDesktop answers for a program
// without a display.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host.hpp"

namespace pemo::platform {

// A top-level window of some application, as the desktop reports it now.
struct DesktopWindow {
  std::uint64_t id = 0;    // the desktop's window id; ids are reused once a window is gone
  std::uint32_t pid = 0;   // its process; 0 when the window does not say
  bool visible = false;    // mapped (shown on the screen or on another workspace)
  bool minimised = false;  // hidden by the window manager (iconic)
  bool operator==(const DesktopWindow&) const = default;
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
};

// A program without a display: nothing is in front and nothing can be activated.
class NoDesktop final : public Desktop {
 public:
  [[nodiscard]] std::uint32_t own_pid() const override { return 0; }
  [[nodiscard]] std::optional<DesktopWindow> foreground_window() const override { return std::nullopt; }
  [[nodiscard]] std::optional<DesktopWindow> window(std::uint64_t) const override { return std::nullopt; }
  Status activate(std::uint64_t) override { return std::unexpected(std::string("no desktop")); }
};

}  // namespace pemo::platform
