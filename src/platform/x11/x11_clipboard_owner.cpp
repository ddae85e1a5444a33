#include "platform/x11/x11_clipboard_owner.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/run_caught.hpp"
#include "core/thread_name.hpp"
#include "platform/x11/xcb_reply.hpp"

namespace pemo::platform::x11 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollMs = 50;
// A requestor that stops taking pieces is given up after this long.
constexpr auto kTransferStall = std::chrono::seconds(5);
// How long the exit waits for a clipboard manager to take the content.
constexpr auto kSaveWait = std::chrono::seconds(2);
constexpr std::size_t kPieceCap = 256 * 1024;

struct Atoms {
  xcb_atom_t clipboard = XCB_ATOM_NONE;
  xcb_atom_t targets = XCB_ATOM_NONE;
  xcb_atom_t timestamp = XCB_ATOM_NONE;
  xcb_atom_t incr = XCB_ATOM_NONE;
  xcb_atom_t manager = XCB_ATOM_NONE;
  xcb_atom_t save_targets = XCB_ATOM_NONE;
  xcb_atom_t save_property = XCB_ATOM_NONE;
};

// One reply going out in pieces: the next piece is written when the requestor deletes the last.
struct Transfer {
  xcb_window_t requestor = XCB_NONE;
  xcb_atom_t property = XCB_ATOM_NONE;
  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint8_t format = 8;
  std::string bytes;
  std::size_t sent = 0;
  bool finished = false;  // the empty closing piece is written
  Clock::time_point last = Clock::now();
};

std::uint32_t items_of(std::size_t bytes, std::uint8_t format) {
  return static_cast<std::uint32_t>(bytes / std::max<std::size_t>(1, format / 8U));
}

}  // namespace

struct X11ClipboardOwner::State {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = XCB_NONE;
  xcb_window_t window = XCB_NONE;
  std::uint8_t fixes_event = 0;
  std::size_t piece = kPieceCap;
  Atoms atoms;
  std::atomic<std::uint64_t> sequence{0};
  RawInputCounters* counters = nullptr;  // where every change of owner is counted as well
  std::atomic<bool> stopping{false};
  std::mutex mutex;  // guards content, owned_time and the atom cache
  std::optional<ClipboardBackup> content;
  xcb_timestamp_t owned_time = XCB_CURRENT_TIME;
  // Set from serve() until this client's own change of owner is seen: changes seen before it are
  // older than the content being served and must not drop it.
  bool awaiting_own = false;
  std::map<std::string, xcb_atom_t> atom_cache;
  std::vector<Transfer> transfers;  // the thread's own
  std::thread thread;
  // Wakes the thread: to stop, and after another thread's request, whose wait for its reply may
  // have read the thread's events off the connection into XCB's queue (the socket then stays quiet).
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

  ~State() {
    if (c != nullptr) xcb_disconnect(c);
    if (wake >= 0) ::close(wake);
  }
  void wake_thread() const {
    if (wake >= 0) (void)::eventfd_write(wake, 1);
  }
  xcb_atom_t atom(const std::string& name) {
    const auto found = atom_cache.find(name);
    if (found != atom_cache.end()) return found->second;
    const auto value = intern_atom(c, name);
    atom_cache.emplace(name, value);
    return value;
  }
};

namespace {

using State = X11ClipboardOwner::State;

void send_notify(State& s, const xcb_selection_request_event_t& request, xcb_atom_t property) {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = property;
  xcb_send_event(s.c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
}

void write_property(State& s, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::uint8_t format,
                    std::string_view bytes) {
  xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, window, property, type, format, items_of(bytes.size(), format),
                      bytes.data());
}

// The list of targets: the two requests answered here and every form of the content.
void answer_targets(State& s, const xcb_selection_request_event_t& request, xcb_atom_t property) {
  std::vector<xcb_atom_t> list{s.atoms.targets, s.atoms.timestamp};
  for (const auto& entry : *s.content) list.push_back(s.atom(entry.target));
  xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(list.size()), list.data());
}

void start_transfer(State& s, const xcb_selection_request_event_t& request, xcb_atom_t property,
                    const ClipboardEntry& entry) {
  const std::uint32_t size = static_cast<std::uint32_t>(std::min<std::size_t>(entry.bytes.size(), UINT32_MAX));
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(s.c, request.requestor, XCB_CW_EVENT_MASK, &mask);
  xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, request.requestor, property, s.atoms.incr, 32, 1, &size);
  s.transfers.push_back(Transfer{request.requestor, property, s.atom(entry.type), entry.format, entry.bytes});
}

// Writes the requested form; false when this owner cannot give it.
bool answer_target(State& s, const xcb_selection_request_event_t& request, xcb_atom_t property) {
  if (request.target == s.atoms.targets) {
    answer_targets(s, request, property);
    return true;
  }
  if (request.target == s.atoms.timestamp) {
    xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1,
                        &s.owned_time);
    return true;
  }
  const auto name = atom_name(s.c, request.target);
  const auto entry =
      std::find_if(s.content->begin(), s.content->end(), [&](const ClipboardEntry& e) { return e.target == name; });
  if (name.empty() || entry == s.content->end()) return false;
  if (entry->bytes.size() > s.piece) {
    start_transfer(s, request, property, *entry);
  } else {
    write_property(s, request.requestor, property, s.atom(entry->type), entry->format, entry->bytes);
  }
  return true;
}

void on_request(State& s, const xcb_selection_request_event_t& request) {
  // Clients older than ICCCM 2 give no property: the target names it then.
  const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
  const std::lock_guard lock(s.mutex);
  const bool served = request.selection == s.atoms.clipboard && s.content && request.owner == s.window &&
                      answer_target(s, request, property);
  send_notify(s, request, served ? property : xcb_atom_t{XCB_ATOM_NONE});
  xcb_flush(s.c);
}

void on_property_deleted(State& s, const xcb_property_notify_event_t& event) {
  for (auto& t : s.transfers) {
    if (t.requestor != event.window || t.property != event.atom || event.state != XCB_PROPERTY_DELETE) continue;
    const std::string_view rest = std::string_view(t.bytes).substr(t.sent);
    const std::string_view piece = rest.substr(0, s.piece - s.piece % 4);
    write_property(s, t.requestor, t.property, t.type, t.format, piece);
    t.sent += piece.size();
    t.finished = piece.empty();
    t.last = Clock::now();
  }
  std::erase_if(s.transfers, [](const Transfer& t) { return t.finished; });
  xcb_flush(s.c);
}

void drop_stalled_transfers(State& s) {
  const auto now = Clock::now();
  std::erase_if(s.transfers, [&](const Transfer& t) { return now - t.last > kTransferStall; });
}

void on_owner_change(State& s, const xcb_xfixes_selection_notify_event_t& event) {
  if (event.selection != s.atoms.clipboard) return;
  s.sequence.fetch_add(1);
  s.counters->clipboard_changes.fetch_add(1);
  const std::lock_guard lock(s.mutex);
  if (event.owner == s.window) {
    s.owned_time = event.selection_timestamp;
    s.awaiting_own = false;
  } else if (!s.awaiting_own) {
    s.content.reset();  // another owner: what was served is gone for good
  }
}

// Handles one event; true when a clipboard manager answered the request to keep the content.
bool handle(State& s, const xcb_generic_event_t& event) {
  const auto type = static_cast<std::uint8_t>(event.response_type & 0x7F);
  if (type == s.fixes_event) {
    on_owner_change(s, reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event));
  } else if (type == XCB_SELECTION_REQUEST) {
    on_request(s, reinterpret_cast<const xcb_selection_request_event_t&>(event));
  } else if (type == XCB_PROPERTY_NOTIFY) {
    on_property_deleted(s, reinterpret_cast<const xcb_property_notify_event_t&>(event));
  } else if (type == XCB_SELECTION_NOTIFY) {
    return reinterpret_cast<const xcb_selection_notify_event_t&>(event).target == s.atoms.save_targets;
  }
  return false;  // errors (type 0) included: a vanished requestor needs nothing
}

// Handles what is queued; false once the connection is broken. `saved` turns true when a clipboard
// manager answered.
bool drain(State& s, int wait_ms, bool& saved) {
  pollfd fds[] = {{xcb_get_file_descriptor(s.c), POLLIN, 0}, {s.wake, POLLIN, 0}};
  ::poll(fds, s.wake >= 0 ? 2 : 1, wait_ms);
  if ((fds[1].revents & POLLIN) != 0) {
    eventfd_t count = 0;
    (void)::eventfd_read(s.wake, &count);
  }
  while (xcb_generic_event_t* event = xcb_poll_for_event(s.c)) {
    saved = handle(s, *event) || saved;
    std::free(event);  // NOLINT: XCB events are malloc'ed
  }
  return xcb_connection_has_error(s.c) == 0;
}

bool owns_clipboard(State& s) {
  const XcbReply<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(s.c, xcb_get_selection_owner(s.c, s.atoms.clipboard), nullptr));
  return reply && reply->owner == s.window;
}

bool manager_running(State& s) {
  const XcbReply<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(s.c, xcb_get_selection_owner(s.c, s.atoms.manager), nullptr));
  return reply && reply->owner != XCB_NONE;
}

// Before the program goes, a clipboard manager copies what it still serves.
void hand_to_manager(State& s) {
  bool has_content = false;
  {
    const std::lock_guard lock(s.mutex);
    has_content = s.content.has_value();
  }
  if (!has_content || !owns_clipboard(s) || !manager_running(s)) return;
  xcb_convert_selection(s.c, s.window, s.atoms.manager, s.atoms.save_targets, s.atoms.save_property, XCB_CURRENT_TIME);
  xcb_flush(s.c);
  bool saved = false;
  const auto deadline = Clock::now() + kSaveWait;
  while (!saved && Clock::now() < deadline && drain(s, kPollMs, saved)) {}
}

void init_atoms(State& s) {
  s.atoms.clipboard = intern_atom(s.c, "CLIPBOARD");
  s.atoms.targets = intern_atom(s.c, "TARGETS");
  s.atoms.timestamp = intern_atom(s.c, "TIMESTAMP");
  s.atoms.incr = intern_atom(s.c, "INCR");
  s.atoms.manager = intern_atom(s.c, "CLIPBOARD_MANAGER");
  s.atoms.save_targets = intern_atom(s.c, "SAVE_TARGETS");
  s.atoms.save_property = intern_atom(s.c, "PEMO_CLIPBOARD_SAVE");
}

bool select_owner_changes(State& s) {
  const auto* fixes = xcb_get_extension_data(s.c, &xcb_xfixes_id);
  if (fixes == nullptr || fixes->present == 0) return false;
  const XcbReply<xcb_xfixes_query_version_reply_t> version(
      xcb_xfixes_query_version_reply(s.c, xcb_xfixes_query_version(s.c, 5, 0), nullptr));
  if (!version) return false;
  s.fixes_event = static_cast<std::uint8_t>(fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
  xcb_xfixes_select_selection_input(s.c, s.root, s.atoms.clipboard,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  return true;
}

void create_window(State& s, const xcb_screen_t& screen) {
  s.window = xcb_generate_id(s.c);
  const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_create_window(s.c, XCB_COPY_FROM_PARENT, s.window, screen.root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    screen.root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
}

}  // namespace

std::expected<std::unique_ptr<X11ClipboardOwner>, std::string> X11ClipboardOwner::start(
    RawInputCounters& counters, const std::string& display_name) {
  auto state = std::make_unique<State>();
  state->counters = &counters;
  state->c = xcb_connect(display_name.empty() ? nullptr : display_name.c_str(), nullptr);
  if (xcb_connection_has_error(state->c) != 0) return std::unexpected(std::string("cannot open the X display"));
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(state->c)).data;
  if (screen == nullptr) return std::unexpected(std::string("the X display has no screen"));
  state->root = screen->root;
  init_atoms(*state);
  if (!select_owner_changes(*state)) return std::unexpected(std::string("the X server has no XFixes"));
  create_window(*state, *screen);
  const std::size_t max_request = std::size_t{xcb_get_maximum_request_length(state->c)} * 4U;
  state->piece = std::clamp<std::size_t>(max_request / 2U, 4096, kPieceCap);
  xcb_flush(state->c);
  std::unique_ptr<X11ClipboardOwner> owner(new X11ClipboardOwner(std::move(state)));
  owner->state_->thread =
      std::thread([raw = owner.get()] { (void)core::run_caught("the clipboard owner", [raw] { raw->run(); }); });
  // The companion sees a copy in another application through the raw-input counters.
  counters.clipboard_watched.store(true);
  return owner;
}

X11ClipboardOwner::X11ClipboardOwner(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11ClipboardOwner::~X11ClipboardOwner() {
  state_->stopping.store(true);
  state_->wake_thread();
  if (state_->thread.joinable()) state_->thread.join();
}

void X11ClipboardOwner::run() {
  core::name_current_thread("pemo-clipboard");
  auto& s = *state_;
  bool saved = false;
  while (!s.stopping.load()) {
    // Asleep until the server or another thread has something; a transfer under way is checked
    // for a stall every kPollMs (at rest the thread woke 20 times a second for nothing).
    if (!drain(s, s.transfers.empty() ? -1 : kPollMs, saved)) return;
    drop_stalled_transfers(s);
  }
  hand_to_manager(s);
}

std::uint64_t X11ClipboardOwner::sequence() const { return state_->sequence.load(); }

bool X11ClipboardOwner::serve(ClipboardBackup content, std::optional<std::uint64_t> only_at) {
  auto& s = *state_;
  {
    const std::lock_guard lock(s.mutex);
    if (only_at && s.sequence.load() != *only_at) return false;
    for (const auto& entry : content) {
      (void)s.atom(entry.target);  // interned here, so a request is answered without a round trip
      (void)s.atom(entry.type);
    }
    s.content = std::move(content);
    s.awaiting_own = true;
    xcb_set_selection_owner(s.c, s.window, s.atoms.clipboard, XCB_CURRENT_TIME);
  }
  const bool owned = owns_clipboard(s);
  s.wake_thread();
  if (owned) return true;
  const std::lock_guard lock(s.mutex);
  s.awaiting_own = false;
  return false;
}

bool X11ClipboardOwner::serve_text(std::string_view utf8) {
  const std::string text(utf8);
  return serve({ClipboardEntry{"UTF8_STRING", "UTF8_STRING", 8, text},
                ClipboardEntry{"text/plain;charset=utf-8", "text/plain;charset=utf-8", 8, text}});
}

}  // namespace pemo::platform::x11
