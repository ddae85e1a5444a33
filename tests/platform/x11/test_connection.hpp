// A test's own connection to the X server, playing another client (a window manager, an
// application, a user's input through XTest).
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace pemo::platform::x11 {

class TestConnection {
 public:
  TestConnection() : c_(xcb_connect(nullptr, nullptr)) {
    if (connected()) root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~TestConnection() { xcb_disconnect(c_); }
  TestConnection(const TestConnection&) = delete;
  TestConnection& operator=(const TestConnection&) = delete;

  [[nodiscard]] bool connected() const { return xcb_connection_has_error(c_) == 0; }
  [[nodiscard]] xcb_window_t root() const { return root_; }

  xcb_atom_t atom(std::string_view name) {
    auto* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t a = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
  }

 protected:
  // Waits until the server has handled every request sent so far.
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
};

}  // namespace pemo::platform::x11
