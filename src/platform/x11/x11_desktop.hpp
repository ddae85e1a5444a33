// The desktop of an X11 session, answered over EWMH: the active window is the root's
// _NET_ACTIVE_WINDOW (without it, the top-level holding the input focus) and its process the
// window's _NET_WM_PID (else the X-Resource extension's answer); activation is the
// _NET_ACTIVE_WINDOW request a pager sends. Window facts come from the EWMH and ICCCM properties,
// the Shape extension and the window's depth; monitors from RandR and _NET_WORKAREA, at the scale
// GDK draws the program at (GDK_SCALE, else 1). It speaks XCB on its own connection, so every failed
// request comes back as that request's error (a window gone meanwhile is a normal answer) and no
// process-wide X error handler is shared with the GTK host. Safe to call from any thread.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "platform/desktop.hpp"

namespace pemo::platform::x11 {

class X11Desktop final : public Desktop {
 public:
  // Connects to `display_name` (empty: $DISPLAY).
  [[nodiscard]] static std::expected<std::unique_ptr<X11Desktop>, std::string> connect(
      const std::string& display_name = {});
  ~X11Desktop() override;
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  [[nodiscard]] std::uint32_t own_pid() const override;
  [[nodiscard]] std::optional<DesktopWindow> foreground_window() const override;
  [[nodiscard]] std::optional<DesktopWindow> window(std::uint64_t id) const override;
  Status activate(std::uint64_t id) override;
  [[nodiscard]] std::optional<WindowFacts> window_facts(std::uint64_t id) const override;
  [[nodiscard]] std::vector<std::uint64_t> windows_from_top(std::size_t limit) const override;
  [[nodiscard]] std::vector<Monitor> monitors() const override;
  [[nodiscard]] std::string process_image(std::uint32_t pid) const override;
  // The watcher threads (x11_input_threads), on this desktop's display.
  void start_raw_input(RawInputSink& sink) override;
  void start_window_events(RawInputSink& sink) override;
  // From the server's key map: XQueryKeymap against the keys whose symbol is a chord modifier.
  [[nodiscard]] bool modifier_held() const override;
  // XQueryPointer on the root.
  [[nodiscard]] std::optional<PointerNow> pointer() const override;

  // The process of a top-level window or of the client inside it (a manager's frame); 0 if unknown.
  [[nodiscard]] std::uint32_t top_level_pid(std::uint64_t window) const;

 private:
  struct Connection;
  explicit X11Desktop(std::unique_ptr<Connection> connection);
  [[nodiscard]] std::uint32_t window_pid(std::uint32_t window) const;
  [[nodiscard]] std::optional<std::uint32_t> client_of(std::uint32_t window, int depth) const;
  std::unique_ptr<Connection> connection_;
};

}  // namespace pemo::platform::x11
