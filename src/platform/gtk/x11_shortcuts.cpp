#include "x11_shortcuts.hpp"

#include <algorithm>
#include <array>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#undef Status  // Xlib's macro; ours is platform::Status

namespace pemo::platform::gtk {
namespace {

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

unsigned x_modifiers(std::uint8_t modifiers) {
  unsigned mask = 0;
  if ((modifiers & static_cast<std::uint8_t>(HotkeyModifier::alt)) != 0) mask |= Mod1Mask;
  if ((modifiers & static_cast<std::uint8_t>(HotkeyModifier::control)) != 0) mask |= ControlMask;
  if ((modifiers & static_cast<std::uint8_t>(HotkeyModifier::shift)) != 0) mask |= ShiftMask;
  if ((modifiers & static_cast<std::uint8_t>(HotkeyModifier::super)) != 0) mask |= Mod4Mask;
  return mask;
}

// The modifier bit Num Lock sets: whichever modifier the keyboard's modifier map gives the Num Lock
// key (usually Mod2, but a layout may move it), or none.
unsigned num_lock_mask(Display* display) {
  const KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
  XModifierKeymap* map = num_lock != 0 ? XGetModifierMapping(display) : nullptr;
  if (map == nullptr) return 0;
  unsigned mask = 0;
  for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
    for (int k = 0; k < map->max_keypermod; ++k) {
      if (map->modifiermap[modifier * map->max_keypermod + k] == num_lock) mask = 1U << modifier;
    }
  }
  XFreeModifiermap(map);
  return mask;
}

// The lock states a combination is grabbed in, so it works whatever Caps Lock and Num Lock are.
std::array<unsigned, 4> lock_variants(unsigned num_lock) { return {0, LockMask, num_lock, LockMask | num_lock}; }

}  // namespace

X11Shortcuts::X11Shortcuts(Handler handler) : handler_(std::move(handler)) {
  // A held key repeats as presses alone rather than release and press pairs, so a repeat can be
  // told from a new press (GDK asks the same for its windows).
  XkbSetDetectableAutoRepeat(x_display(), True, nullptr);
  gdk_window_add_filter(nullptr, &X11Shortcuts::filter, this);
}

X11Shortcuts::~X11Shortcuts() {
  gdk_window_remove_filter(nullptr, &X11Shortcuts::filter, this);
  (void)unregister_all();
  (void)unregister_window_shortcut();
}

std::expected<X11Shortcuts::Grab, std::string> X11Shortcuts::grab(std::string_view text, std::uint64_t window) {
  auto hotkey = parse_hotkey(text);
  if (!hotkey) return std::unexpected(hotkey.error());
  Display* display = x_display();
  const KeyCode keycode = XKeysymToKeycode(display, hotkey->keysym);
  if (keycode == 0) return std::unexpected("no key on this keyboard produces " + std::string(text));

  Grab grab{window, std::string(text), *hotkey, keycode, x_modifiers(hotkey->modifiers), num_lock_mask(display)};
  // The trap syncs with the server, so a grab that another client holds is known here as BadAccess
  // (a window gone meanwhile as BadWindow) instead of reaching the default handler, which would
  // end the process.
  GdkDisplay* gdk_display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(gdk_display);
  for (const unsigned lock : lock_variants(grab.num_lock)) {
    XGrabKey(display, keycode, grab.modifiers | lock, static_cast<Window>(window), False, GrabModeAsync, GrabModeAsync);
  }
  const int error = gdk_x11_display_error_trap_pop(gdk_display);
  if (error != 0) {
    ungrab(grab);
    if (error == BadAccess) return std::unexpected("the key combination is taken by another application");
    return std::unexpected("the X server refused the key grab (error " + std::to_string(error) + ")");
  }
  return grab;
}

Status X11Shortcuts::register_shortcut(std::string_view text) {
  auto hotkey = parse_hotkey(text);
  if (!hotkey) return std::unexpected(hotkey.error());
  if (std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.hotkey == *hotkey; })) {
    return std::unexpected("the hotkey is already registered: " + std::string(text));
  }
  auto made = grab(text, DefaultRootWindow(x_display()));
  if (!made) return std::unexpected(made.error());
  grabs_.push_back(std::move(*made));
  return {};
}

Status X11Shortcuts::register_window_shortcut(std::string_view text, std::uint64_t window) {
  (void)unregister_window_shortcut();
  auto made = grab(text, window);
  if (!made) return std::unexpected(made.error());
  window_grab_ = std::move(*made);
  return {};
}

Status X11Shortcuts::unregister_window_shortcut() {
  if (window_grab_) ungrab(*window_grab_);
  window_grab_.reset();
  return {};
}

void X11Shortcuts::ungrab(const Grab& grab) {
  Display* display = x_display();
  GdkDisplay* gdk_display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(gdk_display);
  for (const unsigned lock : lock_variants(grab.num_lock)) {
    XUngrabKey(display, static_cast<int>(grab.keycode), grab.modifiers | lock, static_cast<Window>(grab.window));
  }
  gdk_x11_display_error_trap_pop_ignored(gdk_display);
}

Status X11Shortcuts::unregister_all() {
  for (const Grab& grab : grabs_) ungrab(grab);
  grabs_.clear();
  return {};
}

GdkFilterReturn X11Shortcuts::filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  auto* shortcuts = static_cast<X11Shortcuts*>(self);
  const auto* event = static_cast<const XEvent*>(static_cast<void*>(xevent));
  if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  const XKeyEvent& key = event->xkey;
  return event->type == KeyPress ? shortcuts->on_press(key.window, key.keycode, key.state)
                                 : shortcuts->on_release(key.window, key.keycode);
}

X11Shortcuts::Grab* X11Shortcuts::grab_of(std::uint64_t window, unsigned keycode, unsigned state) {
  const auto matches = [&](const Grab& grab) {
    const unsigned chord =
        state & ~(LockMask | grab.num_lock) & static_cast<unsigned>(ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
    return grab.window == window && grab.keycode == keycode && grab.modifiers == chord;
  };
  if (window_grab_ && matches(*window_grab_)) return &*window_grab_;
  for (Grab& grab : grabs_) {
    if (matches(grab)) return &grab;
  }
  return nullptr;
}

GdkFilterReturn X11Shortcuts::on_press(std::uint64_t window, unsigned keycode, unsigned state) {
  Grab* grab = grab_of(window, keycode, state);
  if (grab == nullptr) return GDK_FILTER_CONTINUE;
  // A held combination is one press: the key's repeats go nowhere.
  if (grab->held) return GDK_FILTER_REMOVE;
  grab->held = true;
  const std::string text = grab->text;  // the handler may change the grabs
  handler_(text, ShortcutState::pressed);
  return GDK_FILTER_REMOVE;
}

// The release ends the press whatever modifiers are still down: they may be let go first.
GdkFilterReturn X11Shortcuts::on_release(std::uint64_t window, unsigned keycode) {
  const auto pressed = [&](const Grab& grab) { return grab.window == window && grab.keycode == keycode && grab.held; };
  Grab* grab = window_grab_ && pressed(*window_grab_) ? &*window_grab_ : nullptr;
  for (Grab& g : grabs_) {
    if (grab == nullptr && pressed(g)) grab = &g;
  }
  if (grab == nullptr) return GDK_FILTER_CONTINUE;
  grab->held = false;
  const std::string text = grab->text;
  handler_(text, ShortcutState::released);
  return GDK_FILTER_REMOVE;
}

}  // namespace pemo::platform::gtk
