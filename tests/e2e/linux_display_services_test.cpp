// The Linux backend's parts that need a display: global shortcuts against a real X server (keys
// come from XTest, as a user's keyboard would send them) and the tray icon's picture.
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

#include "platform/linux/gtk_menu.hpp"
#include "platform/linux/gtk_tray.hpp"
#include "platform/linux/x11_shortcuts.hpp"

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

struct TrayPicture : ::testing::Test {
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || !gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no X display";
    folder = std::filesystem::temp_directory_path() / ("tray-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  static TrayIcon icon(std::string_view png) {
    return TrayIcon{{png.begin(), png.end()}, "汀禾", {MenuItem{.id = "quit", .text = "退出汀禾", .children = {}}}};
  }
  [[nodiscard]] std::size_t files_in() const {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      n += entry.is_regular_file() ? 1U : 0U;
    return n;
  }

  std::filesystem::path folder;
  MenuRegistry menus{[](std::string_view) {}};
};

TEST_F(TrayPicture, without_a_picture_or_a_usable_folder_the_tray_shows_the_themed_icon_and_writes_no_file) {
  struct Case {
    std::string_view name;
    std::string_view png;
    std::function<std::filesystem::path(const std::filesystem::path&)> icon_dir;
  };
  const Case cases[] = {
      {"no picture", "", [](const std::filesystem::path& f) { return f / "icons"; }},
      {"a file where the folder belongs", "\x89PNG picture",
       [](const std::filesystem::path& f) {
         std::ofstream(f / "icons") << "not a folder";
         return f / "icons";
       }},
      {"a folder inside a file", "\x89PNG picture",
       [](const std::filesystem::path& f) {
         std::ofstream(f / "plain") << "not a folder";
         return f / "plain" / "icons";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto icon_dir = c.icon_dir(folder);
    const auto before = files_in();
    Tray tray("pemo-test", icon_dir, menus);
    EXPECT_TRUE(tray.set(icon(c.png)));
    EXPECT_EQ(tray.shown_icon_name(), "face-smile");
    EXPECT_EQ(files_in(), before);
  }
}

TEST_F(TrayPicture, a_picture_is_shown_from_its_file_and_a_new_one_replaces_it) {
  Tray tray("pemo-test", folder / "icons", menus);
  ASSERT_TRUE(tray.set(icon("\x89PNG first")));
  const std::string first = tray.shown_icon_name();
  ASSERT_TRUE(tray.set(icon("\x89PNG second")));
  const std::string second = tray.shown_icon_name();
  EXPECT_NE(first, second);  // hosts cache icons by name
  EXPECT_FALSE(std::filesystem::exists(folder / "icons" / (first + ".png")));
  std::ifstream in(folder / "icons" / (second + ".png"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\x89PNG second");
}

}  // namespace
}  // namespace pemo::platform::gtk
