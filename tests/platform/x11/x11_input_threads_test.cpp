// The watcher threads on a real X server (Xvfb, no window manager): every input there comes from
// XTest, so these show the injected path, the registration, the window events and the modifier
// and pointer polls. Physical input is covered by the decoders' own tests.
#include "platform/x11/x11_input_threads.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <thread>

#include "platform/x11/test_connection.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "support/process_raw_input.hpp"

namespace pemo::platform::x11 {
namespace {

using namespace std::chrono_literals;

// Keysyms of the test's keys.
constexpr std::uint32_t kKeysymA = 0x61;
constexpr std::uint32_t kKeysymAltL = 0xffe9;
constexpr std::uint32_t kKeysymShiftL = 0xffe1;

class Injector : public TestConnection {
 public:
  std::uint8_t keycode_of(std::uint32_t keysym) {
    const auto* setup = xcb_get_setup(c_);
    const auto first = setup->min_keycode;
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
    auto* map = xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, first, count), nullptr);
    const auto* syms = xcb_get_keyboard_mapping_keysyms(map);
    std::uint8_t found = 0;
    for (int i = 0; i < count && found == 0; ++i) {
      if (syms[i * map->keysyms_per_keycode] == keysym) found = static_cast<std::uint8_t>(first + i);
    }
    std::free(map);
    return found;
  }
  void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0) {
    xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE, x, y, 0);
    sync();
  }
  void tap(std::uint8_t keycode) {
    fake(XCB_KEY_PRESS, keycode);
    fake(XCB_KEY_RELEASE, keycode);
  }
  xcb_window_t open(std::uint32_t pid) {
    const xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 10, 10, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(c_, w);
    sync();
    return w;
  }
  void move(xcb_window_t w, std::uint32_t x) {
    const std::uint32_t values[] = {x, 20};
    xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    sync();
  }
  void make_active(xcb_window_t w) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &w);
    sync();
  }
};

// Polls `holds` for up to two seconds.
bool eventually(const std::function<bool()>& holds) {
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < until) {
    if (holds()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return holds();
}

struct X11InputThreads : ::testing::Test {
  static void SetUpTestSuite() { static Injector keeper; }  // keeps Xvfb from resetting
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || !x.connected()) GTEST_SKIP() << "no X display";
    auto connected = X11Desktop::connect();
    ASSERT_TRUE(connected) << connected.error();
    desktop = std::move(*connected);
  }
  sensing::RawInputDecoder& raw_input = test::process_raw_input();
  platform::RawInputCounters& counters = raw_input.counters();
  Injector x;
  std::unique_ptr<X11Desktop> desktop;
};

TEST_F(X11InputThreads, xtest_input_counts_as_injected_only_and_nothing_is_printed) {
  ::testing::internal::CaptureStderr();
  desktop->start_raw_input(raw_input);
  desktop->start_raw_input(raw_input);  // once per process
  // Registered once the device list is read: the XTEST devices are known before the first event.
  ASSERT_TRUE(eventually([&] { return counters.raw_input_registered.load(); }));
  const auto before = counters.totals();
  const auto a = x.keycode_of(kKeysymA);
  const auto shift = x.keycode_of(kKeysymShiftL);
  ASSERT_NE(a, 0);
  for (int i = 0; i < 5; ++i) x.tap(a);
  x.tap(shift);  // never typing
  ASSERT_TRUE(eventually([&] { return counters.injected_inputs.load() - before.injected_inputs >= 5; }));
  x.fake(XCB_MOTION_NOTIFY, 0, 300, 300);
  x.fake(XCB_BUTTON_PRESS, 4);  // a wheel turn
  x.fake(XCB_BUTTON_RELEASE, 4);
  x.fake(XCB_BUTTON_PRESS, 1);
  x.fake(XCB_BUTTON_RELEASE, 1);
  ASSERT_TRUE(eventually([&] { return counters.last_left_press_injected.load(); }));
  // The thread takes the server's events in order: once a key sent last is counted, so is (or is
  // not) everything sent before it.
  x.tap(a);
  ASSERT_TRUE(eventually([&] { return counters.injected_inputs.load() - before.injected_inputs >= 7; }));
  const auto after = counters.totals();
  EXPECT_EQ(after.injected_inputs - before.injected_inputs, 7U);  // six keys and one left press
  EXPECT_EQ(after.physical_keystrokes, before.physical_keystrokes);
  EXPECT_EQ(after.physical_actions, before.physical_actions);
  EXPECT_EQ(after.pointer_moves, before.pointer_moves);
  EXPECT_EQ(after.pointer_buttons, before.pointer_buttons);
  // Only counts leave the thread: not a line about the keys (or anything else) was written.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(X11InputThreads, a_held_chord_modifier_shows_and_shift_does_not) {
  const auto alt = x.keycode_of(kKeysymAltL);
  const auto shift = x.keycode_of(kKeysymShiftL);
  ASSERT_NE(alt, 0);
  EXPECT_FALSE(desktop->modifier_held());
  x.fake(XCB_KEY_PRESS, shift);
  EXPECT_FALSE(desktop->modifier_held());
  x.fake(XCB_KEY_RELEASE, shift);
  x.fake(XCB_KEY_PRESS, alt);
  EXPECT_TRUE(desktop->modifier_held());
  x.fake(XCB_KEY_RELEASE, alt);
  EXPECT_FALSE(desktop->modifier_held());
}

TEST_F(X11InputThreads, the_pointer_poll_reads_position_and_buttons) {
  x.fake(XCB_MOTION_NOTIFY, 0, 321, 123);
  x.fake(XCB_BUTTON_PRESS, 3);
  EXPECT_EQ(desktop->pointer(), (PointerNow{321, 123, false, true}));
  x.fake(XCB_BUTTON_RELEASE, 3);
  EXPECT_EQ(desktop->pointer(), (PointerNow{321, 123, false, false}));
}

TEST_F(X11InputThreads, activations_count_and_only_the_tracked_process_moves_count) {
  const auto tracked = x.open(5151);
  const auto other = x.open(5252);
  desktop->start_window_events(raw_input);
  ASSERT_TRUE(eventually([&] { return counters.window_events_selected.load(); }));
  const auto events = [&] { return counters.window_events.load(); };
  const auto start = events();
  x.make_active(tracked);
  ASSERT_TRUE(eventually([&] { return events() == start + 1; }));
  x.make_active(tracked);  // the same window again is no change
  x.make_active(other);
  ASSERT_TRUE(eventually([&] { return events() == start + 2; }));
  counters.tracked_pid.store(5151);
  x.move(other, 50);
  x.move(tracked, 60);
  ASSERT_TRUE(eventually([&] { return events() == start + 3; }));
  counters.tracked_pid.store(0);
  x.move(tracked, 70);
  // An activation sent after the move is counted after it (the thread takes events in order).
  x.make_active(tracked);
  ASSERT_TRUE(eventually([&] { return events() >= start + 4; }));
  EXPECT_EQ(events(), start + 4);
}

}  // namespace
}  // namespace pemo::platform::x11
