// The X11 desktop against a real X server (Xvfb, no window manager): the test plays the window
// manager's part, setting the EWMH properties and receiving the activation request.
#include "platform/x11/x11_desktop.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace pemo::platform::x11 {
namespace {

class WindowManagerStandIn {
 public:
  WindowManagerStandIn() {
    c_ = xcb_connect(nullptr, nullptr);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~WindowManagerStandIn() { xcb_disconnect(c_); }
  WindowManagerStandIn(const WindowManagerStandIn&) = delete;
  WindowManagerStandIn& operator=(const WindowManagerStandIn&) = delete;

  [[nodiscard]] bool connected() const { return xcb_connection_has_error(c_) == 0; }

  xcb_atom_t atom(std::string_view name) {
    auto* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
  }

  xcb_window_t open_client(std::uint32_t pid) {
    const xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 10, 10, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    set_cardinals(w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {pid});
    xcb_map_window(c_, w);
    xcb_aux_sync();
    return w;
  }

  void set_cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::vector<std::uint32_t> values) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, property, type, 32, static_cast<std::uint32_t>(values.size()),
                        values.data());
    xcb_aux_sync();
  }

  void make_active(xcb_window_t w) { set_cardinals(root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, {w}); }
  void unmap(xcb_window_t w) {
    xcb_unmap_window(c_, w);
    xcb_aux_sync();
  }
  void destroy(xcb_window_t w) {
    xcb_destroy_window(c_, w);
    xcb_aux_sync();
  }
  void take_redirect() {
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_aux_sync();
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
  void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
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

}  // namespace
}  // namespace pemo::platform::x11
