// The real desktop host: GTK 3 and WebKitGTK on X11. Both windows share one web context whose
// website data lives under the application-data folder, so their pages share one storage origin
// (pemo://app). Every GTK call happens on the thread that created the host; other threads reach it
// through call_on_main and post_to_main.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_base.hpp"

namespace pemo::platform::gtk {

struct GtkHostOptions {
  std::string identifier;    // names the data, cache and autostart files ("com.pemo.deskbuddy")
  std::string product_name;  // the launch-at-login entry's name
  // Decides a page's call of a framework command ("plugin:…") from the window `label`; absent
  // allows every one the host offers.
  FrameworkCommandCheck check_framework_command;
  // Called on the main thread each time a window's page signals that its bridge is ready.
  std::function<void(std::string_view label)> on_page_ready;
  // Puts text on the clipboard from any thread (the program's own clipboard owner); absent: GTK,
  // on the main thread.
  std::function<Status(std::string_view text)> write_clipboard;
  // The program's icon as PNG files, smallest first: every window's icon (the window manager and
  // the panels take the size they show), the largest also the launch-at-login entry's.
  std::vector<std::vector<unsigned char>> window_icons;
};

class GtkHost : public HostBase {
 public:
  // Opens the X11 display (GDK is held to its X11 backend). Fails without a display.
  [[nodiscard]] static Result<std::unique_ptr<GtkHost>> create(GtkHostOptions options);
  ~GtkHost() override;

  // Runs an async function body in a window's page and answers with its JSON result. For the
  // desktop smoke test; any thread.
  virtual void evaluate_script(std::string_view label, std::string body,
                               std::function<void(Result<std::string>)> done) = 0;
  // Whether a window's page stays stopped after its web process ended too often. For the desktop
  // tests; any thread.
  [[nodiscard]] virtual Result<bool> page_stopped(std::string_view label) const = 0;
  // A window's shape mask: whether it is cut to its page's pixels (no compositing manager), how
  // many snapshots of its page that has taken so far, and whether the window still waits for its
  // page's first frame. For the desktop tests; any thread.
  struct ShapeMask {
    bool masked = false;
    std::uint64_t rebuilds = 0;
    bool awaiting_first_frame = false;
  };
  [[nodiscard]] virtual Result<ShapeMask> shape_mask(std::string_view label) const = 0;
  // The X window of a window, for checks from outside GTK.
  [[nodiscard]] virtual Result<unsigned long> x_window(std::string_view label) const = 0;

 protected:
  GtkHost(FrameworkCommandCheck check, MainQueue::Wake wake) : HostBase(std::move(check), std::move(wake)) {}
};

[[nodiscard]] Result<std::unique_ptr<Host>> make_gtk_host(GtkHostOptions options);

}  // namespace pemo::platform::gtk
