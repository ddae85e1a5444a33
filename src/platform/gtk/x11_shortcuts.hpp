// Global shortcuts on X11: a passive key grab on the root window for each combination, once per
// lock-key state (Caps Lock, Num Lock), so the shortcut works whatever those locks are; held down,
// a combination is one press until its key is released. A key
// another client already grabbed comes back from the server as BadAccess and becomes a
// registration error. A window shortcut is the same grab on one window of another application:
// the server gives us the key only while the focus is in that window.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gdk/gdk.h>

#include "hotkey_parse.hpp"
#include "platform/host.hpp"

namespace pemo::platform::gtk {

class X11Shortcuts {
 public:
  using Handler = std::function<void(std::string_view shortcut, ShortcutState state)>;
  explicit X11Shortcuts(Handler handler);
  X11Shortcuts(const X11Shortcuts&) = delete;
  X11Shortcuts& operator=(const X11Shortcuts&) = delete;
  ~X11Shortcuts();

  Status register_shortcut(std::string_view text);
  Status unregister_all();
  Status register_window_shortcut(std::string_view text, std::uint64_t window);
  Status unregister_window_shortcut();

 private:
  struct Grab {
    std::uint64_t window = 0;  // the grab window: the root window, or the one window of a window shortcut
    std::string text;
    Hotkey hotkey;
    unsigned keycode = 0;
    unsigned modifiers = 0;  // X modifier mask
    unsigned num_lock = 0;   // the modifier bit of Num Lock when grabbed
    bool held = false;       // pressed and not yet released
  };
  static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent* event, gpointer self);
  GdkFilterReturn on_press(std::uint64_t window, unsigned keycode, unsigned state);
  GdkFilterReturn on_release(std::uint64_t window, unsigned keycode);
  [[nodiscard]] std::expected<Grab, std::string> grab(std::string_view text, std::uint64_t window);
  void ungrab(const Grab& grab);
  [[nodiscard]] Grab* grab_of(std::uint64_t window, unsigned keycode, unsigned state);

  Handler handler_;
  std::vector<Grab> grabs_;
  std::optional<Grab> window_grab_;
};

}  // namespace pemo::platform::gtk
