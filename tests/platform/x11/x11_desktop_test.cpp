// The X11 desktop against a real X server (Xvfb, no window manager): the test plays the window
// manager's part, setting the EWMH properties and receiving the activation request.
#include "platform/x11/x11_desktop.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/x11/test_connection.hpp"

namespace pemo::platform::x11 {
namespace {

class WindowManagerStandIn : public TestConnection {
 public:
  xcb_window_t open_client(std::uint32_t pid) {
    const xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 10, 10, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    set_cardinals(w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {pid});
    xcb_map_window(c_, w);
    sync();
    return w;
  }

  void set_cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::vector<std::uint32_t> values) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, property, type, 32, static_cast<std::uint32_t>(values.size()),
                        values.data());
    sync();
  }

  void set_text(xcb_window_t w, xcb_atom_t property, std::string_view bytes) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(bytes.size()), bytes.data());
    sync();
  }
  void empty_input_shape(xcb_window_t w) {
    xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0, 0, nullptr);
    sync();
  }
  void move(xcb_window_t w, std::int32_t x, std::int32_t y) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    sync();
  }
  void raise(xcb_window_t w) {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    sync();
  }
  void focus(xcb_window_t w) {
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    sync();
  }
  void delete_property(xcb_window_t w, xcb_atom_t property) {
    xcb_delete_property(c_, w, property);
    sync();
  }
  void make_active(xcb_window_t w) { set_cardinals(root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, {w}); }
  void unmap(xcb_window_t w) {
    xcb_unmap_window(c_, w);
    sync();
  }
  void destroy(xcb_window_t w) {
    xcb_destroy_window(c_, w);
    sync();
  }
  void take_redirect() {
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    sync();
  }

  // The next client message that reaches the root, within two seconds.
  std::optional<xcb_client_message_event_t> next_client_message() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
      if (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        const bool message = (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE;
        xcb_client_message_event_t copy = *reinterpret_cast<xcb_client_message_event_t*>(e);
        std::free(e);
        if (message) return copy;
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

 private:
};

struct X11DesktopTest : ::testing::Test {
  // Xvfb resets itself when its last client leaves, refusing connections meanwhile: one
  // connection stays open for the whole program.
  static void SetUpTestSuite() { static WindowManagerStandIn keeper; }

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || !wm.connected()) GTEST_SKIP() << "no X display";
    auto connected = X11Desktop::connect();
    ASSERT_TRUE(connected) << connected.error();
    desktop = std::move(*connected);
  }
  WindowManagerStandIn wm;
  std::unique_ptr<X11Desktop> desktop;
};

TEST_F(X11DesktopTest, the_active_window_comes_with_its_process_and_state) {
  const auto editor = wm.open_client(4242);
  wm.make_active(editor);
  auto front = desktop->foreground_window();
  ASSERT_TRUE(front);
  EXPECT_EQ(*front, (DesktopWindow{editor, 4242, true, false}));

  wm.set_cardinals(editor, wm.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, {wm.atom("_NET_WM_STATE_HIDDEN")});
  EXPECT_TRUE(desktop->window(editor)->minimised);
  wm.set_cardinals(editor, wm.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, {});
  wm.set_cardinals(editor, wm.atom("WM_STATE"), wm.atom("WM_STATE"), {3, 0});  // iconic
  EXPECT_TRUE(desktop->window(editor)->minimised);

  wm.unmap(editor);
  EXPECT_FALSE(desktop->window(editor)->visible);
  EXPECT_EQ(desktop->own_pid(), static_cast<std::uint32_t>(::getpid()));
}

TEST_F(X11DesktopTest, a_window_that_is_gone_is_no_answer_and_no_crash) {
  const auto gone = wm.open_client(4242);
  wm.make_active(gone);
  wm.destroy(gone);
  EXPECT_EQ(desktop->window(gone), std::nullopt);
  EXPECT_EQ(desktop->foreground_window(), std::nullopt);
  wm.make_active(0);
  EXPECT_EQ(desktop->foreground_window(), std::nullopt);
  EXPECT_EQ(desktop->window(0), std::nullopt);
  EXPECT_EQ(desktop->window(0x1'0000'0000ULL), std::nullopt);
}

TEST_F(X11DesktopTest, activation_is_a_pager_request_to_the_window_manager) {
  const auto editor = wm.open_client(4242);
  wm.take_redirect();
  ASSERT_TRUE(desktop->activate(editor));
  const auto message = wm.next_client_message();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->window, editor);
  EXPECT_EQ(message->type, wm.atom("_NET_ACTIVE_WINDOW"));
  EXPECT_EQ(message->format, 32);
  EXPECT_EQ(message->data.data32[0], 2U);  // source: pager
}

TEST_F(X11DesktopTest, window_facts_read_back_what_the_properties_say) {
  const auto w = wm.open_client(4243);  // 200 x 100 at (10, 10)
  wm.move(w, 40, 30);
  wm.set_cardinals(w, wm.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, {2, 3, 20, 4});
  wm.set_cardinals(w, wm.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                   {wm.atom("_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"), wm.atom("_NET_WM_WINDOW_TYPE_UTILITY")});
  wm.set_cardinals(w, wm.atom("_NET_WM_STATE"), XCB_ATOM_ATOM,
                   {wm.atom("_NET_WM_STATE_ABOVE"), wm.atom("_NET_WM_STATE_FULLSCREEN")});
  wm.set_cardinals(w, wm.atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, {0x80000000U});
  wm.set_cardinals(w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, {1, 0, 0, 0, 0, 0, 0, 0, 0});
  wm.set_text(w, XCB_ATOM_WM_CLASS, std::string_view("recorder\0Recorder\0", 18));
  wm.empty_input_shape(w);
  const auto facts = desktop->window_facts(w);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->window, (DesktopWindow{w, 4243, true, false}));
  EXPECT_EQ(facts->frame, (PhysicalRect{38, 10, 205, 124}));
  EXPECT_EQ(facts->type, WindowType::utility);
  EXPECT_TRUE(facts->above);
  EXPECT_TRUE(facts->fullscreen);
  EXPECT_TRUE(facts->layered);
  EXPECT_EQ(facts->alpha, 0x80);
  EXPECT_TRUE(facts->input_empty);
  EXPECT_TRUE(facts->takes_no_focus);
  EXPECT_EQ(facts->class_name, "Recorder");

  const auto plain = desktop->window_facts(wm.open_client(4244));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->frame, (PhysicalRect{10, 10, 200, 100}));
  EXPECT_EQ(plain->type, WindowType::normal);
  EXPECT_FALSE(plain->above || plain->fullscreen || plain->layered || plain->input_empty || plain->takes_no_focus);
  EXPECT_EQ(plain->alpha, std::nullopt);
  wm.destroy(w);
  EXPECT_EQ(desktop->window_facts(w), std::nullopt);
}

TEST_F(X11DesktopTest, stacking_lists_shown_windows_from_the_top_and_the_client_inside_a_frame) {
  const auto lower = wm.open_client(4245);
  const auto upper = wm.open_client(4246);
  const auto hidden = wm.open_client(4247);
  wm.unmap(hidden);
  wm.set_cardinals(upper, wm.atom("WM_STATE"), wm.atom("WM_STATE"), {1, 0});
  auto top = desktop->windows_from_top(96);
  ASSERT_GE(top.size(), 2U);
  EXPECT_EQ(top[0], upper);
  EXPECT_EQ(top[1], lower);
  EXPECT_EQ(std::ranges::count(top, std::uint64_t{hidden}), 0);
  wm.raise(lower);
  EXPECT_EQ(desktop->windows_from_top(1), std::vector<std::uint64_t>{lower});
}

TEST_F(X11DesktopTest, monitors_come_from_randr_with_the_work_area_cut_to_them) {
  wm.set_cardinals(wm.root(), wm.atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, {1});
  wm.set_cardinals(wm.root(), wm.atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, {0, 0, 1280, 800, 0, 30, 1400, 740});
  auto monitors = desktop->monitors();
  ASSERT_EQ(monitors.size(), 1U);
  EXPECT_EQ(monitors[0].geometry, (PhysicalRect{0, 0, 1280, 800}));
  EXPECT_EQ(monitors[0].work_area, (PhysicalRect{0, 30, 1280, 740}));
  EXPECT_EQ(monitors[0].scale, 1.0);
  EXPECT_TRUE(monitors[0].primary);
  wm.delete_property(wm.root(), wm.atom("_NET_WORKAREA"));
  EXPECT_EQ(desktop->monitors()[0].work_area, (PhysicalRect{0, 0, 1280, 800}));
}

TEST_F(X11DesktopTest, a_process_image_is_its_executable_path) {
  const auto image = desktop->process_image(static_cast<std::uint32_t>(::getpid()));
  EXPECT_TRUE(image.ends_with("/platform_x11_tests")) << image;
  EXPECT_EQ(desktop->process_image(0), "");
  EXPECT_EQ(desktop->process_image(0x7FFFFFF0), "");
}

TEST_F(X11DesktopTest, without_an_active_window_property_the_focused_top_level_is_in_front) {
  const auto editor = wm.open_client(4248);
  wm.delete_property(wm.root(), wm.atom("_NET_ACTIVE_WINDOW"));
  wm.focus(editor);
  const auto front = desktop->foreground_window();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->id, editor);
  EXPECT_EQ(front->pid, 4248U);
}

}  // namespace
}  // namespace pemo::platform::x11
