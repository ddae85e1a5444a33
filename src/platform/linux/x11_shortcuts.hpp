// Global shortcuts on X11: a passive key grab on the root window for each combination, once per
// lock-key state (Caps Lock, Num Lock), so the shortcut works whatever those locks are; held down,
// a combination is one press until its key is released. A key
// another client already grabbed comes back from the server as BadAccess and becomes a
// registration error.
#pragma once

#include <functional>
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

 private:
  struct Grab {
    std::string text;
    Hotkey hotkey;
    unsigned keycode = 0;
    unsigned modifiers = 0;  // X modifier mask
    unsigned num_lock = 0;   // the modifier bit of Num Lock when grabbed
    bool held = false;       // pressed and not yet released
  };
  static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent* event, gpointer self);
  GdkFilterReturn on_press(unsigned keycode, unsigned state);
  GdkFilterReturn on_release(unsigned keycode);
  void ungrab(const Grab& grab);

  Handler handler_;
  std::vector<Grab> grabs_;
};

}  // namespace pemo::platform::gtk
