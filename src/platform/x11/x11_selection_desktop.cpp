#include "platform/x11/x11_selection_desktop.hpp"

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/x11/x11_selection_data.hpp"
#include "platform/x11/xcb_reply.hpp"

namespace pemo::platform::x11 {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The owner must list its targets this quickly, or the clipboard counts as busy.
constexpr milliseconds kTargetsWait{180};
constexpr milliseconds kFormWait{500};
constexpr milliseconds kTextWait{500};
constexpr milliseconds kPieceWait{1000};

// Ctrl, Alt, Shift, Meta, Super and AltGr (ISO_Level3_Shift) keysyms.
constexpr std::uint32_t kModifierKeysyms[] = {0xffe1, 0xffe2, 0xffe3, 0xffe4, 0xffe7, 0xffe8,
                                              0xffe9, 0xffea, 0xffeb, 0xffec, 0xfe03};
constexpr std::uint32_t kControlL = 0xffe3;

struct Fetched {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint8_t format = 8;
  std::string bytes;
};
enum class FetchFailure : std::uint8_t { no_answer, refused, too_large };

struct PropertyHead {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint8_t format = 0;
  std::uint32_t bytes = 0;
};

}  // namespace

struct X11SelectionDesktop::Connection {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = XCB_NONE;
  xcb_window_t window = XCB_NONE;
  xcb_atom_t clipboard = XCB_ATOM_NONE;
  xcb_atom_t targets = XCB_ATOM_NONE;
  xcb_atom_t incr = XCB_ATOM_NONE;
  xcb_atom_t utf8 = XCB_ATOM_NONE;
  xcb_atom_t property = XCB_ATOM_NONE;
  std::vector<xcb_keycode_t> modifiers;
  std::map<std::uint32_t, xcb_keycode_t> codes;  // keysym to the first keycode giving it
  bool xtest = false;
  std::mutex mutex;

  ~Connection() {
    if (c != nullptr) xcb_disconnect(c);
  }
  [[nodiscard]] xcb_keycode_t code(std::uint32_t keysym) const {
    const auto found = codes.find(keysym);
    return found == codes.end() ? xcb_keycode_t{0} : found->second;
  }
};

namespace {

using Connection = X11SelectionDesktop::Connection;

// The next event `wanted` accepts, or none by `deadline`; other events are dropped.
XcbReply<xcb_generic_event_t> wait_for_event(Connection& x, Clock::time_point deadline,
                                             const std::function<bool(const xcb_generic_event_t&)>& wanted) {
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(x.c)) {
      XcbReply<xcb_generic_event_t> owned(event);
      if (wanted(*owned)) return owned;
    }
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || xcb_connection_has_error(x.c) != 0) return nullptr;
    pollfd fd{xcb_get_file_descriptor(x.c), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(left));
  }
}

std::uint8_t event_type(const xcb_generic_event_t& event) {
  return static_cast<std::uint8_t>(event.response_type & 0x7F);
}

PropertyHead property_head(Connection& x) {
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      x.c, xcb_get_property(x.c, 0, x.window, x.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
  if (!reply) return {};
  return {reply->type, reply->format, reply->bytes_after};
}

// Reads and deletes the whole property; the owner's bytes as they came.
std::optional<Fetched> take_property(Connection& x, std::uint32_t bytes) {
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      x.c, xcb_get_property(x.c, 1, x.window, x.property, XCB_GET_PROPERTY_TYPE_ANY, 0, (bytes + 3U) / 4U), nullptr));
  if (!reply) return std::nullopt;
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const auto bytes_read = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));  // in bytes
  return Fetched{reply->type, reply->format, std::string(data, bytes_read)};
}

std::expected<Fetched, FetchFailure> take_in_pieces(Connection& x, BackupBudget& budget) {
  xcb_delete_property(x.c, x.window, x.property);  // tells the owner to send the first piece
  xcb_flush(x.c);
  IncrAssembly assembly(budget);
  Fetched result;
  for (;;) {
    const auto event = wait_for_event(x, Clock::now() + kPieceWait, [&](const xcb_generic_event_t& e) {
      if (event_type(e) != XCB_PROPERTY_NOTIFY) return false;
      const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
      return p.window == x.window && p.atom == x.property && p.state == XCB_PROPERTY_NEW_VALUE;
    });
    if (!event) return std::unexpected(FetchFailure::no_answer);
    const auto piece = take_property(x, property_head(x).bytes);
    xcb_flush(x.c);
    if (!piece) return std::unexpected(FetchFailure::no_answer);
    if (!piece->bytes.empty()) result.type = piece->type, result.format = piece->format;
    const auto step = assembly.add(piece->bytes);
    if (step == IncrAssembly::Step::too_large) return std::unexpected(FetchFailure::too_large);
    if (step == IncrAssembly::Step::done) break;
  }
  result.bytes = assembly.take();
  return result;
}

// Asks the clipboard's owner for `target` and reads its answer, within `wait` for the first reply.
std::expected<Fetched, FetchFailure> fetch(Connection& x, xcb_atom_t target, milliseconds wait, BackupBudget& budget) {
  xcb_delete_property(x.c, x.window, x.property);
  xcb_convert_selection(x.c, x.window, x.clipboard, target, x.property, XCB_CURRENT_TIME);
  xcb_flush(x.c);
  const auto event = wait_for_event(x, Clock::now() + wait, [&](const xcb_generic_event_t& e) {
    if (event_type(e) != XCB_SELECTION_NOTIFY) return false;
    const auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
    return n.requestor == x.window && n.selection == x.clipboard && n.target == target;
  });
  if (!event) return std::unexpected(FetchFailure::no_answer);
  if (reinterpret_cast<const xcb_selection_notify_event_t&>(*event).property == XCB_ATOM_NONE) {
    return std::unexpected(FetchFailure::refused);
  }
  const auto head = property_head(x);
  if (head.type == x.incr) return take_in_pieces(x, budget);
  if (!budget.add(head.bytes)) {
    xcb_delete_property(x.c, x.window, x.property);
    return std::unexpected(FetchFailure::too_large);
  }
  auto whole = take_property(x, head.bytes);
  if (!whole) return std::unexpected(FetchFailure::no_answer);
  return std::move(*whole);
}

bool clipboard_has_owner(Connection& x) {
  const XcbReply<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(x.c, xcb_get_selection_owner(x.c, x.clipboard), nullptr));
  return reply && reply->owner != XCB_NONE;
}

std::vector<xcb_keycode_t> modifiers_down(Connection& x) {
  const XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(x.c, xcb_query_keymap(x.c), nullptr));
  std::vector<xcb_keycode_t> down;
  if (!keymap) return down;
  for (const auto code : x.modifiers) {
    if ((static_cast<unsigned>(keymap->keys[code / 8U]) >> (code % 8U)) & 1U) down.push_back(code);
  }
  return down;
}

bool fake_key(Connection& x, std::uint8_t type, xcb_keycode_t code) {
  const auto cookie = xcb_test_fake_input_checked(x.c, type, code, XCB_CURRENT_TIME, x.root, 0, 0, 0);
  const XcbReply<xcb_generic_error_t> error(xcb_request_check(x.c, cookie));
  return !error;
}

void read_keyboard_map(Connection& x) {
  const xcb_setup_t* setup = xcb_get_setup(x.c);
  const auto first = setup->min_keycode;
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
  const XcbReply<xcb_get_keyboard_mapping_reply_t> map(
      xcb_get_keyboard_mapping_reply(x.c, xcb_get_keyboard_mapping(x.c, first, count), nullptr));
  if (!map || map->keysyms_per_keycode == 0) return;
  const auto* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  const auto per = map->keysyms_per_keycode;
  for (int i = 0; i < count; ++i) {
    const auto code = static_cast<xcb_keycode_t>(first + i);
    for (int col = 0; col < std::min<int>(per, 2); ++col) {
      const std::uint32_t sym = syms[i * per + col];
      if (sym != 0) x.codes.emplace(sym, code);
      for (const auto modifier : kModifierKeysyms) {
        if (sym == modifier) x.modifiers.push_back(code);
      }
    }
  }
}

void init_connection(Connection& x, const xcb_screen_t& screen) {
  x.root = screen.root;
  x.clipboard = intern_atom(x.c, "CLIPBOARD");
  x.targets = intern_atom(x.c, "TARGETS");
  x.incr = intern_atom(x.c, "INCR");
  x.utf8 = intern_atom(x.c, "UTF8_STRING");
  x.property = intern_atom(x.c, "PEMO_CLIPBOARD_IN");
  x.window = xcb_generate_id(x.c);
  const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_create_window(x.c, XCB_COPY_FROM_PARENT, x.window, screen.root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    screen.root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  const auto* xtest = xcb_get_extension_data(x.c, &xcb_test_id);
  x.xtest = xtest != nullptr && xtest->present != 0;
  read_keyboard_map(x);
  xcb_flush(x.c);
}

}  // namespace

std::expected<std::unique_ptr<X11SelectionDesktop>, std::string> X11SelectionDesktop::connect(
    X11ClipboardOwner& owner, const std::string& display_name) {
  auto x = std::make_unique<Connection>();
  x->c = xcb_connect(display_name.empty() ? nullptr : display_name.c_str(), nullptr);
  if (xcb_connection_has_error(x->c) != 0) return std::unexpected(std::string("cannot open the X display"));
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x->c)).data;
  if (screen == nullptr) return std::unexpected(std::string("the X display has no screen"));
  init_connection(*x, *screen);
  return std::unique_ptr<X11SelectionDesktop>(new X11SelectionDesktop(owner, std::move(x)));
}

X11SelectionDesktop::X11SelectionDesktop(X11ClipboardOwner& owner, std::unique_ptr<Connection> connection)
    : owner_(owner), connection_(std::move(connection)) {}

X11SelectionDesktop::~X11SelectionDesktop() = default;

bool X11SelectionDesktop::modifier_down() {
  const std::lock_guard lock(connection_->mutex);
  return !modifiers_down(*connection_).empty();
}

void X11SelectionDesktop::release_modifiers() {
  auto& x = *connection_;
  const std::lock_guard lock(x.mutex);
  if (!x.xtest) return;
  for (const auto code : modifiers_down(x)) (void)fake_key(x, XCB_KEY_RELEASE, code);
}

std::uint64_t X11SelectionDesktop::clipboard_sequence() { return owner_.sequence(); }

std::expected<ClipboardBackup, BackupFailure> X11SelectionDesktop::backup_clipboard(std::uint64_t cap) {
  auto& x = *connection_;
  const std::lock_guard lock(x.mutex);
  if (!clipboard_has_owner(x)) return ClipboardBackup{};
  BackupBudget list_budget;
  const auto listed = fetch(x, x.targets, kTargetsWait, list_budget);
  if (!listed) return std::unexpected(BackupFailure::cannot_open);
  BackupBudget budget(cap);
  ClipboardBackup backup;
  for (const auto atom : target_atoms(listed->bytes, listed->format)) {
    auto name = atom_name(x.c, atom);
    if (!is_backed_up_target(name)) continue;
    auto form = fetch(x, atom, kFormWait, budget);
    if (!form && form.error() == FetchFailure::too_large) return std::unexpected(BackupFailure::too_large);
    // A form the owner listed but did not send in time would be lost on restore: leave it all be.
    if (!form && form.error() == FetchFailure::no_answer) return std::unexpected(BackupFailure::cannot_open);
    if (!form) continue;
    backup.push_back(ClipboardEntry{std::move(name), atom_name(x.c, form->type), form->format, std::move(form->bytes)});
  }
  return backup;
}

bool X11SelectionDesktop::send_ctrl_chord(char letter) {
  auto& x = *connection_;
  const std::lock_guard lock(x.mutex);
  const auto control = x.code(kControlL);
  const auto key = x.code(static_cast<unsigned char>(letter));
  if (!x.xtest || control == 0 || key == 0) return false;
  return fake_key(x, XCB_KEY_PRESS, control) && fake_key(x, XCB_KEY_PRESS, key) && fake_key(x, XCB_KEY_RELEASE, key) &&
         fake_key(x, XCB_KEY_RELEASE, control);
}

std::optional<std::string> X11SelectionDesktop::read_clipboard_text() {
  auto& x = *connection_;
  const std::lock_guard lock(x.mutex);
  BackupBudget budget;
  const auto text = fetch(x, x.utf8, kTextWait, budget);
  if (!text) return std::nullopt;
  return clipboard_text(text->bytes);
}

bool X11SelectionDesktop::restore_clipboard(ClipboardBackup backup, std::uint64_t sequence) {
  return owner_.serve(std::move(backup), sequence);
}

void X11SelectionDesktop::sleep_ms(std::uint32_t ms) { std::this_thread::sleep_for(milliseconds(ms)); }

}  // namespace pemo::platform::x11
