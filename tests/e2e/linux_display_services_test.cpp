// The Linux backend's parts that need a display: global shortcuts against a real X server (keys
// come from XTest, as a user's keyboard would send them), the tray icon's picture and menus opened
// with no input event at hand.
// Run inside xvfb-run and dbus-run-session.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtk/gtk.h>
#include <unistd.h>
#undef Status  // Xlib's macro; ours is platform::Status

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/gtk_icons.hpp"
#include "platform/gtk/gtk_menu.hpp"
#include "platform/gtk/gtk_tray.hpp"
#include "platform/gtk/x11_shortcuts.hpp"

namespace pemo::platform::gtk {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs GTK's loop until `done` or two seconds have passed.
bool pump_until(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + 2s;
  while (!done() && Clock::now() < deadline) {
    if (g_main_context_iteration(nullptr, FALSE) == FALSE) g_usleep(1000);
  }
  return done();
}

// Runs GTK's loop for `span`, so whatever is on its way arrives.
void pump_for(std::chrono::milliseconds span) {
  const auto deadline = Clock::now() + span;
  while (Clock::now() < deadline) {
    if (g_main_context_iteration(nullptr, FALSE) == FALSE) g_usleep(1000);
  }
}

// The keyboard, as another client (a user's typing reaches the server the same way).
class Keyboard {
 public:
  Keyboard() : d_(XOpenDisplay(nullptr)) {}
  ~Keyboard() {
    if (d_ != nullptr) XCloseDisplay(d_);
  }
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;
  [[nodiscard]] bool connected() const { return d_ != nullptr; }

  void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, sym), down ? True : False, CurrentTime);
    XSync(d_, False);
  }
  void tap(KeySym sym) {
    key(sym, true);
    key(sym, false);
  }
  // Moves the Num Lock key to the modifier with index `modifier` (Mod2MapIndex is the usual one).
  // Num Lock is let go first: a lock in force would stay on its old modifier.
  void put_num_lock_on(int modifier) {
    if (num_lock_on()) tap(XK_Num_Lock);
    const KeyCode num_lock = XKeysymToKeycode(d_, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(d_);
    for (int m = 0; m < 8; ++m) map = XDeleteModifiermapEntry(map, num_lock, m);
    map = XInsertModifiermapEntry(map, num_lock, modifier);
    while (XSetModifierMapping(d_, map) == MappingBusy) XSync(d_, False);
    XFreeModifiermap(map);
    XSync(d_, False);
  }
  // A held key repeats after `delay_ms`, every `interval_ms`.
  void repeat_rate(unsigned delay_ms, unsigned interval_ms) {
    XkbSetAutoRepeatRate(d_, XkbUseCoreKbd, delay_ms, interval_ms);
    XSync(d_, False);
  }
  [[nodiscard]] bool num_lock_on() {
    XkbStateRec state{};
    XkbGetState(d_, XkbUseCoreKbd, &state);
    return (state.locked_mods & lock_bit()) != 0;
  }
  // Takes a combination on the root window first, as another program's shortcut would.
  void grab(KeySym sym, unsigned modifiers) {
    XGrabKey(d_, XKeysymToKeycode(d_, sym), modifiers, DefaultRootWindow(d_), False, GrabModeAsync, GrabModeAsync);
    XSync(d_, False);
  }

 private:
  unsigned lock_bit() {
    const KeyCode num_lock = XKeysymToKeycode(d_, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(d_);
    unsigned bit = 0;
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
      if (map->modifiermap[i] == num_lock) bit = 1U << (i / map->max_keypermod);
    }
    XFreeModifiermap(map);
    return bit;
  }

  Display* d_;
};

struct ShortcutsOnDisplay : ::testing::Test {
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || !gtk_init_check(nullptr, nullptr) || !keyboard.connected()) {
      GTEST_SKIP() << "no X display";
    }
    shortcuts.emplace([this](std::string_view text, ShortcutState state) { seen.emplace_back(text, state); });
  }
  void TearDown() override {
    shortcuts.reset();
    if (!keyboard.connected()) return;
    keyboard.put_num_lock_on(Mod2MapIndex);
    keyboard.repeat_rate(660, 40);
  }
  // Alt+S pressed and released once (Alt let go last).
  void press_alt_s() {
    keyboard.key(XK_Alt_L, true);
    keyboard.tap(XK_s);
    keyboard.key(XK_Alt_L, false);
  }

  Keyboard keyboard;
  std::vector<std::pair<std::string, ShortcutState>> seen;
  std::optional<X11Shortcuts> shortcuts;  // needs GTK's display
};

using Seen = std::vector<std::pair<std::string, ShortcutState>>;
const Seen kOnePress{{"Alt+S", ShortcutState::pressed}, {"Alt+S", ShortcutState::released}};

TEST_F(ShortcutsOnDisplay, a_combination_arrives_whichever_modifier_num_lock_sets_and_whether_it_is_on) {
  struct Case {
    int num_lock_modifier;
    bool num_lock_on;
  };
  for (const Case c : {Case{Mod2MapIndex, false}, Case{Mod2MapIndex, true}, Case{Mod3MapIndex, true},
                       Case{Mod5MapIndex, true}, Case{Mod3MapIndex, false}}) {
    SCOPED_TRACE("Num Lock on modifier " + std::to_string(c.num_lock_modifier) + (c.num_lock_on ? ", on" : ", off"));
    keyboard.put_num_lock_on(c.num_lock_modifier);
    if (keyboard.num_lock_on() != c.num_lock_on) keyboard.tap(XK_Num_Lock);
    ASSERT_EQ(keyboard.num_lock_on(), c.num_lock_on);
    ASSERT_TRUE(shortcuts->register_shortcut("Alt+S"));
    seen.clear();
    press_alt_s();
    pump_until([&] { return seen.size() >= 2; });
    EXPECT_EQ(seen, kOnePress);
    ASSERT_TRUE(shortcuts->unregister_all());
  }
}

TEST_F(ShortcutsOnDisplay, a_held_combination_is_one_press_until_its_key_is_released) {
  keyboard.repeat_rate(40, 15);
  ASSERT_TRUE(shortcuts->register_shortcut("Alt+S"));
  keyboard.key(XK_Alt_L, true);
  keyboard.key(XK_s, true);
  pump_for(400ms);  // about twenty repeats of S
  EXPECT_EQ(seen, (Seen{{"Alt+S", ShortcutState::pressed}}));
  // Alt let go first: the release of S still ends the press, and the next press counts again.
  keyboard.key(XK_Alt_L, false);
  keyboard.key(XK_s, false);
  pump_until([&] { return seen.size() >= 2; });
  EXPECT_EQ(seen, kOnePress);
  seen.clear();
  press_alt_s();
  pump_until([&] { return seen.size() >= 2; });
  EXPECT_EQ(seen, kOnePress);
}

TEST_F(ShortcutsOnDisplay, a_combination_another_program_holds_is_refused_as_taken) {
  Keyboard other;
  other.grab(XK_s, Mod1Mask);
  const auto refused = shortcuts->register_shortcut("Alt+S");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the key combination is taken by another application");
  EXPECT_TRUE(shortcuts->register_shortcut("Alt+E"));  // the refusal leaves the others usable
}

struct TrayOnDisplay : ::testing::Test {
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || !gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no X display";
  }
  static TrayIcon icon(const std::vector<unsigned char>& png) {
    return TrayIcon{png, "汀禾", {MenuItem{.id = "quit", .text = "退出汀禾", .children = {}}}};
  }
  // A 2 x 1 picture: opaque red, then half-transparent blue.
  static std::vector<unsigned char> two_pixel_png() {
    const GObjectPtr<GdkPixbuf> picture = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 1));
    guchar* p = gdk_pixbuf_get_pixels(picture.get());
    const guchar pixels[] = {0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x80};
    std::copy(std::begin(pixels), std::end(pixels), p);
    gchar* buffer = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(picture.get(), &buffer, &size, "png", nullptr, nullptr));
    std::vector<unsigned char> png(buffer, buffer + size);
    g_free(buffer);
    return png;
  }

  MenuRegistry menus{[](std::string_view) {}};
};

TEST_F(TrayOnDisplay, a_png_becomes_the_argb_pixels_the_status_notifier_protocol_carries) {
  const auto picture = pixbuf_from_png(two_pixel_png());
  ASSERT_TRUE(picture);
  const ArgbPixmap pixmap = argb_pixmap(picture.get());
  EXPECT_EQ(pixmap.width, 2);
  EXPECT_EQ(pixmap.height, 1);
  EXPECT_EQ(pixmap.argb, (std::vector<std::uint8_t>{0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00, 0x00, 0xFF}));
  for (const std::string_view damaged : {"", "\x89PNG\r\n\x1a\n cut short", "not a picture"}) {
    EXPECT_FALSE(pixbuf_from_png({damaged.begin(), damaged.end()})) << damaged;
  }
  EXPECT_TRUE(argb_pixmap(nullptr).argb.empty());
}

TEST_F(TrayOnDisplay, without_a_panel_the_icon_waits_for_an_xembed_tray_whatever_its_picture) {
  std::vector<TrayClick> clicks;
  for (const auto& png : {two_pixel_png(), std::vector<unsigned char>{'b', 'a', 'd'}, std::vector<unsigned char>{}}) {
    Tray tray("pemo-test", menus, [&](TrayClick click) { clicks.push_back(click); });
    EXPECT_FALSE(tray.xembed_offered()) << "nothing is offered before the icon is set";
    ASSERT_TRUE(tray.set(icon(png)));
    EXPECT_TRUE(tray.xembed_offered());
    EXPECT_FALSE(tray.host_connected());
    EXPECT_TRUE(tray.item_bus_name().starts_with("org.kde.StatusNotifierItem-"));
  }
  EXPECT_TRUE(clicks.empty());
}

// A menu opened the way a page, the companion loop or a tray's D-Bus call opens one: outside any
// input event, with the pointer resting where XTest put it.
struct MenuOnDisplay : ::testing::Test {
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || !gtk_init_check(nullptr, nullptr) || other == nullptr) {
      GTEST_SKIP() << "no X display";
    }
    // GTK's warnings and criticals about the menu are faults here.
    handler = g_log_set_handler(
        "Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
        [](const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
          static_cast<MenuOnDisplay*>(self)->complaints.emplace_back(message);
        },
        this);
    XTestFakeMotionEvent(other, -1, kPointer.x, kPointer.y, CurrentTime);
    XSync(other, False);
    pump_for(50ms);
    menu = menus.build({entry("first"), entry("second")});
  }
  void TearDown() override {
    if (menu != nullptr) gtk_widget_destroy(menu);
    pump_for(50ms);
    if (handler != 0) g_log_remove_handler("Gtk", handler);
    if (other != nullptr) XCloseDisplay(other);
  }
  static MenuItem entry(const std::string& id) {
    MenuItem item;
    item.kind = MenuItemKind::item;
    item.id = id;
    item.text = id;
    return item;
  }
  [[nodiscard]] bool shown() const { return gtk_widget_get_mapped(menu) != FALSE; }
  // The menu window's top-left on the screen.
  [[nodiscard]] GdkPoint origin() const {
    GdkPoint p{};
    gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(menu)), &p.x, &p.y);
    return p;
  }
  // Whether another client could take the pointer or the keyboard now (the menu's grab refuses it).
  [[nodiscard]] bool pointer_free() {
    const int got = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                 None, None, CurrentTime);
    XUngrabPointer(other, CurrentTime);
    XSync(other, False);
    return got == GrabSuccess;
  }
  [[nodiscard]] bool keyboard_free() {
    const int got = XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XUngrabKeyboard(other, CurrentTime);
    XSync(other, False);
    return got == GrabSuccess;
  }
  void tap(KeySym sym) {
    for (const Bool down : {True, False}) XTestFakeKeyEvent(other, XKeysymToKeycode(other, sym), down, CurrentTime);
    XSync(other, False);
  }

  static constexpr GdkPoint kPointer{300, 200};
  Display* other = XOpenDisplay(nullptr);  // another client on the same display
  std::vector<std::string> chosen;
  MenuRegistry menus{[this](std::string_view id) { chosen.emplace_back(id); }};
  GtkWidget* menu = nullptr;
  guint handler = 0;
  std::vector<std::string> complaints;
  int not_shown = 0;
};

TEST_F(MenuOnDisplay, with_no_event_it_opens_at_the_pointer_holds_both_grabs_and_its_entry_acts) {
  open_menu(GTK_MENU(menu), std::nullopt, [this] { ++not_shown; });
  ASSERT_TRUE(pump_until([&] { return shown(); }));
  EXPECT_EQ(origin().x, kPointer.x);
  EXPECT_EQ(origin().y, kPointer.y);
  EXPECT_FALSE(pointer_free());
  EXPECT_FALSE(keyboard_free());
  // The keyboard reaches the menu through its grab: the second entry chosen by the keys.
  tap(XK_Down);
  tap(XK_Down);
  tap(XK_Return);
  EXPECT_TRUE(pump_until([&] { return !chosen.empty(); }));
  EXPECT_EQ(chosen, std::vector<std::string>{"second"});
  EXPECT_TRUE(pump_until([&] { return !shown(); }));
  EXPECT_TRUE(pointer_free());
  EXPECT_EQ(not_shown, 0);
  EXPECT_TRUE(complaints.empty()) << complaints.front();
}

// A long press opens the menu while its button is still down; letting it go as the menu appears
// leaves the menu open, as after the press that opens any menu.
TEST_F(MenuOnDisplay, the_button_still_held_when_it_opens_is_let_go_and_the_menu_stays) {
  XTestFakeButtonEvent(other, 3, True, CurrentTime);
  XSync(other, False);
  open_menu(GTK_MENU(menu));
  ASSERT_TRUE(pump_until([&] { return shown(); }));
  pump_for(100ms);
  XTestFakeButtonEvent(other, 3, False, CurrentTime);
  XSync(other, False);
  pump_for(300ms);
  EXPECT_TRUE(shown());
  EXPECT_TRUE(chosen.empty());
  gtk_menu_popdown(GTK_MENU(menu));
  EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(MenuOnDisplay, at_a_given_point_it_opens_there) {
  open_menu(GTK_MENU(menu), GdkPoint{120, 80});
  ASSERT_TRUE(pump_until([&] { return shown(); }));
  EXPECT_EQ(origin().x, 120);
  EXPECT_EQ(origin().y, 80);
  EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(MenuOnDisplay, a_grab_another_client_holds_for_a_moment_delays_the_menu_and_one_it_keeps_gives_it_up) {
  struct Case {
    const char* name;
    std::chrono::milliseconds held;  // how long the other client keeps the keyboard
    bool shows;
  };
  for (const Case c : {Case{"held for 150 ms", 150ms, true}, Case{"held for 2 s", 2000ms, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync, CurrentTime),
              GrabSuccess);
    XSync(other, False);
    not_shown = 0;
    open_menu(GTK_MENU(menu), std::nullopt, [this] { ++not_shown; });
    EXPECT_FALSE(shown());
    pump_for(c.held);
    XUngrabKeyboard(other, CurrentTime);
    XSync(other, False);
    EXPECT_EQ(pump_until([&] { return shown(); }), c.shows);
    EXPECT_EQ(not_shown, c.shows ? 0 : 1);
    if (shown()) gtk_menu_popdown(GTK_MENU(menu));
    pump_for(100ms);
  }
  EXPECT_TRUE(complaints.empty()) << complaints.front();
}

}  // namespace
}  // namespace pemo::platform::gtk
