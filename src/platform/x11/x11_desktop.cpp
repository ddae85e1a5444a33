#include "platform/x11/x11_desktop.hpp"

#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "platform/x11/x11_input_threads.hpp"
#include "platform/x11/x11_properties.hpp"
#include "platform/x11/xcb_reply.hpp"

namespace pemo::platform::x11 {

namespace {

// ICCCM's WM_STATE value of a window the window manager has iconified.
constexpr std::uint32_t kIconicState = 3;
// _NET_ACTIVE_WINDOW's source indication of a pager: the request acts on the user's behalf, so
// focus-stealing prevention lets it through.
constexpr std::uint32_t kSourcePager = 2;

// The values of a property reply of format 32 (empty otherwise).
std::vector<std::uint32_t> values32(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4U;
  return {values, values + count};
}

// The bytes of a property reply of format 8 (empty otherwise).
std::string bytes8(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (!reply || reply->format != 8) return {};
  const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return {bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

// GDK draws the program at GDK_SCALE times its logical size (1 without it).
double gdk_window_scale() {
  const char* text = std::getenv("GDK_SCALE");
  if (text == nullptr) return 1.0;
  const std::string_view v(text);
  int scale = 1;
  const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), scale);
  return error == std::errc() && end == v.data() + v.size() && scale >= 1 ? double(scale) : 1.0;
}

std::string read_first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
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
  xcb_atom_t state_fullscreen = XCB_ATOM_NONE;
  xcb_atom_t state_above = XCB_ATOM_NONE;
  xcb_atom_t frame_extents = XCB_ATOM_NONE;
  xcb_atom_t window_type = XCB_ATOM_NONE;
  xcb_atom_t opacity = XCB_ATOM_NONE;
  xcb_atom_t workarea = XCB_ATOM_NONE;
  xcb_atom_t current_desktop = XCB_ATOM_NONE;
  WindowTypeAtoms types;
  bool has_shape = false;
  bool has_randr = false;
  bool has_res = false;
  std::uint16_t screen_width = 0;
  std::uint16_t screen_height = 0;
  std::string display_name;
  // The keys whose symbol is Ctrl, Alt, AltGr, Meta, Super or Hyper, read once.
  std::once_flag modifiers_read;
  std::vector<std::uint8_t> modifier_keycodes;

  ~Connection() {
    if (c != nullptr) xcb_disconnect(c);
  }

  // The 32-bit values of `property` on `window` (empty when it is missing or the window is gone).
  [[nodiscard]] std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
    return values32(c, ask(window, property, type));
  }
  [[nodiscard]] xcb_get_property_cookie_t ask(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                              std::uint32_t longs = 64) const {
    return xcb_get_property(c, 0, window, property, type, 0, longs);
  }
  [[nodiscard]] bool extension(xcb_extension_t* id) const {
    const auto* data = xcb_get_extension_data(c, id);
    return data != nullptr && data->present != 0;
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
  connection->active_window = intern_atom(connection->c, "_NET_ACTIVE_WINDOW");
  connection->wm_pid = intern_atom(connection->c, "_NET_WM_PID");
  connection->wm_state = intern_atom(connection->c, "WM_STATE");
  connection->net_wm_state = intern_atom(connection->c, "_NET_WM_STATE");
  connection->state_hidden = intern_atom(connection->c, "_NET_WM_STATE_HIDDEN");
  connection->state_fullscreen = intern_atom(connection->c, "_NET_WM_STATE_FULLSCREEN");
  connection->state_above = intern_atom(connection->c, "_NET_WM_STATE_ABOVE");
  connection->frame_extents = intern_atom(connection->c, "_NET_FRAME_EXTENTS");
  connection->window_type = intern_atom(connection->c, "_NET_WM_WINDOW_TYPE");
  connection->opacity = intern_atom(connection->c, "_NET_WM_WINDOW_OPACITY");
  connection->workarea = intern_atom(connection->c, "_NET_WORKAREA");
  connection->current_desktop = intern_atom(connection->c, "_NET_CURRENT_DESKTOP");
  connection->types = {intern_atom(connection->c, "_NET_WM_WINDOW_TYPE_DESKTOP"),
                       intern_atom(connection->c, "_NET_WM_WINDOW_TYPE_DOCK"),
                       intern_atom(connection->c, "_NET_WM_WINDOW_TYPE_UTILITY"),
                       intern_atom(connection->c, "_NET_WM_WINDOW_TYPE_TOOLTIP"),
                       intern_atom(connection->c, "_NET_WM_WINDOW_TYPE_NOTIFICATION"),
                       intern_atom(connection->c, "_NET_WM_WINDOW_TYPE_NORMAL")};
  connection->has_shape = connection->extension(&xcb_shape_id);
  connection->has_randr = connection->extension(&xcb_randr_id);
  connection->has_res = connection->extension(&xcb_res_id);
  connection->display_name = display_name;
  connection->screen_width = screens.data->width_in_pixels;
  connection->screen_height = screens.data->height_in_pixels;
  return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(connection)));
}

X11Desktop::X11Desktop(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11Desktop::~X11Desktop() = default;

std::uint32_t X11Desktop::own_pid() const { return static_cast<std::uint32_t>(::getpid()); }

std::optional<DesktopWindow> X11Desktop::foreground_window() const {
  const auto active = connection_->cardinals(connection_->root, connection_->active_window, XCB_ATOM_WINDOW);
  if (!active.empty()) return active.front() == XCB_WINDOW_NONE ? std::nullopt : window(active.front());
  // No EWMH manager: the top-level that holds the input focus.
  auto* c = connection_->c;
  const XcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == connection_->root) return std::nullopt;
  xcb_window_t w = focus->focus;
  for (int hops = 0; hops < 64; ++hops) {
    const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!tree) return std::nullopt;
    if (tree->parent == connection_->root || tree->parent == XCB_WINDOW_NONE) break;
    w = tree->parent;
  }
  return window(client_of(w, 2).value_or(w));
}

std::uint32_t X11Desktop::window_pid(std::uint32_t xid) const {
  const auto pid = connection_->cardinals(xid, connection_->wm_pid, XCB_ATOM_CARDINAL);
  if (!pid.empty()) return pid.front();
  if (!connection_->has_res) return 0;
  auto* c = connection_->c;
  const xcb_res_client_id_spec_t spec{xid, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  const XcbReply<xcb_res_query_client_ids_reply_t> reply(
      xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
  if (!reply) return 0;
  for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0; xcb_res_client_id_value_next(&it)) {
    if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) == 0) continue;
    if (xcb_res_client_id_value_value_length(it.data) >= 1) return *xcb_res_client_id_value_value(it.data);
  }
  return 0;
}

// The client window inside a manager's frame: the window itself or a descendant up to `depth`
// levels down that carries WM_STATE.
std::optional<std::uint32_t> X11Desktop::client_of(std::uint32_t xid, int depth) const {
  auto* c = connection_->c;
  if (!values32(c, connection_->ask(xid, connection_->wm_state, connection_->wm_state, 2)).empty()) return xid;
  if (depth == 0) return std::nullopt;
  const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, xid), nullptr));
  if (!tree) return std::nullopt;
  const std::span children(xcb_query_tree_children(tree.get()),
                           static_cast<std::size_t>(xcb_query_tree_children_length(tree.get())));
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (const auto found = client_of(*it, depth - 1)) return found;
  }
  return std::nullopt;
}

std::optional<DesktopWindow> X11Desktop::window(std::uint64_t id) const {
  if (id == 0 || id > 0xFFFFFFFFU) return std::nullopt;
  const auto xid = static_cast<xcb_window_t>(id);
  auto* c = connection_->c;
  const XcbReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xid), nullptr));
  if (!attributes) return std::nullopt;  // gone: BadWindow comes back as no reply
  DesktopWindow w;
  w.id = id;
  w.pid = window_pid(xid);
  w.visible = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
  const auto icccm = connection_->cardinals(xid, connection_->wm_state, connection_->wm_state);
  const auto states = connection_->cardinals(xid, connection_->net_wm_state, XCB_ATOM_ATOM);
  const bool hidden = std::ranges::find(states, connection_->state_hidden) != states.end();
  w.minimised = hidden || (!icccm.empty() && icccm.front() == kIconicState);
  return w;
}

std::optional<WindowFacts> X11Desktop::window_facts(std::uint64_t id) const {
  const auto described = window(id);
  if (!described) return std::nullopt;
  const auto xid = static_cast<xcb_window_t>(id);
  const Connection& k = *connection_;
  auto* c = k.c;
  // Every request first, then the replies: one round trip for the lot.
  const auto attributes_cookie = xcb_get_window_attributes(c, xid);
  const auto geometry_cookie = xcb_get_geometry(c, xid);
  const auto origin_cookie = xcb_translate_coordinates(c, xid, k.root, 0, 0);
  const auto extents_cookie = k.ask(xid, k.frame_extents, XCB_ATOM_CARDINAL, 4);
  const auto type_cookie = k.ask(xid, k.window_type, XCB_ATOM_ATOM, 16);
  const auto state_cookie = k.ask(xid, k.net_wm_state, XCB_ATOM_ATOM, 32);
  const auto opacity_cookie = k.ask(xid, k.opacity, XCB_ATOM_CARDINAL, 1);
  const auto hints_cookie = k.ask(xid, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 9);
  const auto class_cookie = k.ask(xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 64);
  std::optional<xcb_shape_get_rectangles_cookie_t> input_cookie;
  if (k.has_shape) input_cookie = xcb_shape_get_rectangles(c, xid, XCB_SHAPE_SK_INPUT);

  const XcbReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, attributes_cookie, nullptr));
  const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometry_cookie, nullptr));
  const XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, origin_cookie, nullptr));
  const auto extents = values32(c, extents_cookie);
  const auto types = values32(c, type_cookie);
  const auto states = values32(c, state_cookie);
  const auto opacity = values32(c, opacity_cookie);
  const auto hints = values32(c, hints_cookie);
  const auto class_bytes = bytes8(c, class_cookie);
  bool input_empty = false;
  if (input_cookie) {
    const XcbReply<xcb_shape_get_rectangles_reply_t> input(xcb_shape_get_rectangles_reply(c, *input_cookie, nullptr));
    input_empty = input && input->rectangles_len == 0;
  }
  if (!attributes || !geometry || !origin) return std::nullopt;  // gone meanwhile

  WindowFacts facts;
  facts.window = *described;
  facts.frame = framed_rect({origin->dst_x, origin->dst_y, geometry->width, geometry->height}, extents);
  facts.type = window_type(types, k.types);
  const auto has_state = [&](xcb_atom_t a) {
    return a != XCB_ATOM_NONE && std::ranges::find(states, a) != states.end();
  };
  facts.fullscreen = has_state(k.state_fullscreen);
  facts.above = has_state(k.state_above) || attributes->override_redirect != 0;
  facts.alpha = opacity_alpha(opacity);
  facts.layered = facts.alpha.has_value() || geometry->depth == 32;
  facts.input_empty = input_empty;
  facts.takes_no_focus = wm_hints_refuse_focus(hints);
  facts.class_name = wm_class_name(class_bytes);
  return facts;
}

std::vector<std::uint64_t> X11Desktop::windows_from_top(std::size_t limit) const {
  auto* c = connection_->c;
  const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, connection_->root), nullptr));
  if (!tree) return {};
  const std::span children(xcb_query_tree_children(tree.get()),
                           static_cast<std::size_t>(xcb_query_tree_children_length(tree.get())));
  // The root's children are listed bottom first; the hidden helper windows every toolkit keeps are
  // left out before the bound is counted.
  std::vector<xcb_get_window_attributes_cookie_t> cookies;
  cookies.reserve(children.size());
  for (const xcb_window_t w : children) cookies.push_back(xcb_get_window_attributes(c, w));
  std::vector<xcb_window_t> shown;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const XcbReply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, cookies[i], nullptr));
    if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
      shown.push_back(children[i]);
  }
  std::vector<std::uint64_t> out;
  for (auto it = shown.rbegin(); it != shown.rend() && out.size() < limit; ++it) {
    out.push_back(client_of(*it, 2).value_or(*it));
  }
  return out;
}

std::vector<Monitor> X11Desktop::monitors() const {
  const Connection& k = *connection_;
  auto* c = k.c;
  const double scale = gdk_window_scale();
  const auto current = k.cardinals(k.root, k.current_desktop, XCB_ATOM_CARDINAL);
  const auto workarea = values32(c, k.ask(k.root, k.workarea, XCB_ATOM_CARDINAL, 256));
  const std::uint32_t desktop = current.empty() ? 0 : current.front();
  const auto monitor = [&](PhysicalRect geometry, bool primary) {
    return Monitor{geometry, work_area_on(geometry, workarea, desktop), scale, primary};
  };
  std::vector<Monitor> out;
  if (k.has_randr) {
    const XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, k.root, 1), nullptr));
    if (reply) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
           xcb_randr_monitor_info_next(&it)) {
        out.push_back(monitor({it.data->x, it.data->y, it.data->width, it.data->height}, it.data->primary != 0));
      }
    }
  }
  if (out.empty()) out.push_back(monitor({0, 0, k.screen_width, k.screen_height}, true));
  if (std::ranges::none_of(out, &Monitor::primary)) out.front().primary = true;
  return out;
}

std::string X11Desktop::process_image(std::uint32_t pid) const {
  if (pid == 0) return {};
  const std::string dir = "/proc/" + std::to_string(pid);
  std::array<char, 4096> path{};
  const auto n = ::readlink((dir + "/exe").c_str(), path.data(), path.size());
  if (n > 0 && static_cast<std::size_t>(n) < path.size()) return {path.data(), static_cast<std::size_t>(n)};
  return read_first_line(dir + "/comm");
}

void X11Desktop::start_raw_input(RawInputSink& sink) { spawn_rawinput_thread_once(sink, connection_->display_name); }

void X11Desktop::start_window_events(RawInputSink& sink) {
  spawn_winevent_thread_once(sink, connection_->display_name);
}

bool X11Desktop::modifier_held() const {
  Connection& k = *connection_;
  auto* c = k.c;
  std::call_once(k.modifiers_read, [&] {
    const auto* setup = xcb_get_setup(c);
    const auto first = setup->min_keycode;
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
    const XcbReply<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr));
    if (!map || map->keysyms_per_keycode == 0) return;
    const std::span keysyms(xcb_get_keyboard_mapping_keysyms(map.get()),
                            static_cast<std::size_t>(xcb_get_keyboard_mapping_keysyms_length(map.get())));
    const std::size_t per = map->keysyms_per_keycode;
    for (std::size_t i = 0; i * per < keysyms.size() && first + i < 256; ++i) {
      const auto symbols = keysyms.subspan(i * per, std::min<std::size_t>(per, 2));
      if (std::ranges::any_of(symbols,
                              [](std::uint32_t s) { return classify_x11_keysym(s) == KeyRole::chord_modifier; }))
        k.modifier_keycodes.push_back(static_cast<std::uint8_t>(first + i));
    }
  });
  const XcbReply<xcb_query_keymap_reply_t> keys(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
  if (!keys) return false;
  return std::ranges::any_of(k.modifier_keycodes, [&](std::uint8_t code) {
    return (static_cast<unsigned>(keys->keys[code / 8]) >> (code % 8U)) & 1U;
  });
}

std::optional<PointerNow> X11Desktop::pointer() const {
  auto* c = connection_->c;
  const XcbReply<xcb_query_pointer_reply_t> p(
      xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_->root), nullptr));
  if (!p) return std::nullopt;
  return PointerNow{p->root_x, p->root_y, (p->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0,
                    (p->mask & XCB_KEY_BUT_MASK_BUTTON_3) != 0};
}

std::uint32_t X11Desktop::top_level_pid(std::uint64_t window) const {
  if (window == 0 || window > 0xFFFFFFFFU) return 0;
  const auto xid = static_cast<std::uint32_t>(window);
  return window_pid(client_of(xid, 2).value_or(xid));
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
  const XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
  if (error)
    return std::unexpected("the X server refused the activation (error " + std::to_string(error->error_code) + ")");
  return {};
}

}  // namespace pemo::platform::x11
