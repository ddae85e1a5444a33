#include "platform/x11/x11_desktop.hpp"

#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

namespace pemo::platform::x11 {

namespace {

// ICCCM's WM_STATE value of a window the window manager has iconified.
constexpr std::uint32_t kIconicState = 3;
// _NET_ACTIVE_WINDOW's source indication of a pager: the request acts on the user's behalf, so
// focus-stealing prevention lets it through.
constexpr std::uint32_t kSourcePager = 2;

template <class T>
struct FreeReply {
  void operator()(T* reply) const { std::free(reply); }  // NOLINT: XCB replies are malloc'ed
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

xcb_atom_t intern(xcb_connection_t* c, std::string_view name) {
  const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

struct X11Desktop::Connection {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  xcb_atom_t active_window = XCB_ATOM_NONE;
  xcb_atom_t wm_pid = XCB_ATOM_NONE;
  xcb_atom_t wm_state = XCB_ATOM_NONE;
  xcb_atom_t net_wm_state = XCB_ATOM_NONE;
  xcb_atom_t state_hidden = XCB_ATOM_NONE;

  ~Connection() {
    if (c != nullptr) xcb_disconnect(c);
  }

  // The 32-bit values of `property` on `window` (empty when it is missing or the window is gone).
  [[nodiscard]] std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
    const auto cookie = xcb_get_property(c, 0, window, property, type, 0, 64);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4U;
    return {values, values + count};
  }
};

std::expected<std::unique_ptr<X11Desktop>, std::string> X11Desktop::connect(const std::string& display_name) {
  auto connection = std::make_unique<Connection>();
  int screen_number = 0;
  connection->c = xcb_connect(display_name.empty() ? nullptr : display_name.c_str(), &screen_number);
  if (xcb_connection_has_error(connection->c) != 0)
    return std::unexpected(std::string("cannot connect to the X server"));
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection->c));
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return std::unexpected(std::string("the X server reports no screen"));
  connection->root = screens.data->root;
  connection->active_window = intern(connection->c, "_NET_ACTIVE_WINDOW");
  connection->wm_pid = intern(connection->c, "_NET_WM_PID");
  connection->wm_state = intern(connection->c, "WM_STATE");
  connection->net_wm_state = intern(connection->c, "_NET_WM_STATE");
  connection->state_hidden = intern(connection->c, "_NET_WM_STATE_HIDDEN");
  return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(connection)));
}

X11Desktop::X11Desktop(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11Desktop::~X11Desktop() = default;

std::uint32_t X11Desktop::own_pid() const { return static_cast<std::uint32_t>(::getpid()); }

std::optional<DesktopWindow> X11Desktop::foreground_window() const {
  const auto active = connection_->cardinals(connection_->root, connection_->active_window, XCB_ATOM_WINDOW);
  if (active.empty() || active.front() == XCB_WINDOW_NONE) return std::nullopt;
  return window(active.front());
}

std::optional<DesktopWindow> X11Desktop::window(std::uint64_t id) const {
  if (id == 0 || id > 0xFFFFFFFFU) return std::nullopt;
  const auto xid = static_cast<xcb_window_t>(id);
  auto* c = connection_->c;
  const Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xid), nullptr));
  if (!attributes) return std::nullopt;  // gone: BadWindow comes back as no reply
  DesktopWindow w;
  w.id = id;
  const auto pid = connection_->cardinals(xid, connection_->wm_pid, XCB_ATOM_CARDINAL);
  w.pid = pid.empty() ? 0 : pid.front();
  w.visible = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
  const auto icccm = connection_->cardinals(xid, connection_->wm_state, connection_->wm_state);
  const auto states = connection_->cardinals(xid, connection_->net_wm_state, XCB_ATOM_ATOM);
  const bool hidden = std::ranges::find(states, connection_->state_hidden) != states.end();
  w.minimised = hidden || (!icccm.empty() && icccm.front() == kIconicState);
  return w;
}

Status X11Desktop::activate(std::uint64_t id) {
  if (id == 0 || id > 0xFFFFFFFFU) return std::unexpected(std::string("not an X11 window id"));
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(id);
  message.type = connection_->active_window;
  message.data.data32[0] = kSourcePager;
  message.data.data32[1] = XCB_CURRENT_TIME;
  auto* c = connection_->c;
  const auto cookie = xcb_send_event_checked(
      c, 0, connection_->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
      reinterpret_cast<const char*>(&message));  // NOLINT: the protocol's 32-byte event form
  const Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
  if (error)
    return std::unexpected("the X server refused the activation (error " + std::to_string(error->error_code) + ")");
  return {};
}

}  // namespace pemo::platform::x11
