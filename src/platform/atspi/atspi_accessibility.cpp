#include "platform/atspi/atspi_accessibility.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <utility>

#include "core/diagnostics.hpp"
#include "platform/atspi/atspi_element_facts.hpp"
#include "platform/atspi/atspi_replies.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace pemo::platform::atspi {
namespace {

constexpr int kApplicationLimit = 128;
constexpr int kChildLimit = 256;
constexpr int kSearchAtspiNodeLimit = 2000;
constexpr int kSearchDepthLimit = 40;
constexpr int kPointDescentLimit = 12;
constexpr int kEventBatchLimit = 512;
constexpr std::size_t kPidCacheLimit = 1024;  // bus names are never reused: the cache only grows
// A call to an application that hangs ends here; the worker goes on with its next request.
constexpr int kCallTimeoutMs = 800;
// The registry is started on demand and may not answer yet when the worker connects: the focus
// events are asked for again this long after a refusal.
constexpr auto kRegistrationRetry = std::chrono::seconds(1);

constexpr const char* kRegistryName = "org.a11y.atspi.Registry";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kAccessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* kComponentInterface = "org.a11y.atspi.Component";
constexpr const char* kTextInterface = "org.a11y.atspi.Text";
constexpr const char* kEditableTextInterface = "org.a11y.atspi.EditableText";
constexpr const char* kFocusEvent = "object:state-changed:focused";
constexpr std::uint32_t kScreenCoordinates = 0;

// One owned GVariant; empty when a call failed or its reply had another shape.
struct Value {
  GVariant* v = nullptr;
  Value() = default;
  explicit Value(GVariant* owned) : v(owned) {}
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  Value(Value&& o) noexcept : v(std::exchange(o.v, nullptr)) {}
  Value& operator=(Value&& o) noexcept {
    std::swap(v, o.v);
    return *this;
  }
  ~Value() {
    if (v) g_variant_unref(v);
  }
  explicit operator bool() const { return v != nullptr; }
  // Its first member (replies are tuples).
  [[nodiscard]] Value first() const { return Value(v ? g_variant_get_child_value(v, 0) : nullptr); }
};

// A failed call's error is dropped: every reading has its neutral answer.
struct Error {
  GError* e = nullptr;
  ~Error() {
    if (e) g_error_free(e);
  }
  GError** operator&() { return &e; }
  explicit operator bool() const { return e != nullptr; }
};

// The accessibility bus: the address the environment names, else the one the session's
// accessibility service hands out.
std::optional<std::string> accessibility_bus_address() {
  if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address) return std::string(address);
  Error error;
  gtk::GObjectPtr<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!session) return std::nullopt;
  Error call_error;
  Value reply(g_dbus_connection_call_sync(session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                          nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                          nullptr, &call_error));
  if (!reply) return std::nullopt;
  const gchar* address = nullptr;
  g_variant_get(reply.v, "(&s)", &address);
  if (address == nullptr || *address == '\0') return std::nullopt;
  return std::string(address);
}

}  // namespace

// The worker's own connection to the accessibility bus. It is not libatspi's: that library keeps one
// connection per process, and in this program GTK's accessibility bridge serves our own windows
// over it from the main thread; asking other applications over it from the worker would hand the
// bridge's requests to the worker's thread.
struct AtspiAccessibility::State {
  GMainContext* context = nullptr;    // where the focus events are delivered: the worker's
  RawInputSink* raw_input = nullptr;  // told of each focus change
  gtk::GObjectPtr<GDBusConnection> bus;
  guint focus_subscription = 0;
  bool focus_events_registered = false;
  bool registration_refused_before = false;
  std::chrono::steady_clock::time_point next_registration{};
  std::optional<AtspiNode> focused;                 // the last element the service reported focused
  std::map<std::string, std::uint32_t> pids;        // by bus name
  std::map<std::uint32_t, AtspiNode> applications;  // by process, as last found on the registry
  bool woken = false;
  std::uint32_t own_pid = static_cast<std::uint32_t>(getpid());

  // Applications send their events only once someone has asked the registry for them. Unlike the
  // calls to applications, this one may start the registry: it is the desktop's own service.
  void register_focus_events() {
    if (focus_events_registered || std::chrono::steady_clock::now() < next_registration) return;
    Error error;
    const Value registered(g_dbus_connection_call_sync(
        bus.get(), kRegistryName, "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "RegisterEvent",
        g_variant_new("(s@ass)", kFocusEvent, g_variant_new_strv(nullptr, 0), ""), G_VARIANT_TYPE("()"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error));
    focus_events_registered = static_cast<bool>(registered);
    if (focus_events_registered) return;
    next_registration = std::chrono::steady_clock::now() + kRegistrationRetry;
    if (!std::exchange(registration_refused_before, true))
      core::diagnostic("Accessibility",
                       "focus events cannot be followed yet; the focus is searched for until they can");
  }

  Value call(const AtspiNode& n, const char* interface, const char* method, GVariant* args, const char* reply_type) {
    Error error;
    return Value(g_dbus_connection_call_sync(bus.get(), n.bus.c_str(), n.path.c_str(), interface, method, args,
                                             G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                             kCallTimeoutMs, nullptr, &error));
  }
  Value property(const AtspiNode& n, const char* interface, const char* name) {
    Value reply = call(n, kProperties, "Get", g_variant_new("(ss)", interface, name), "(v)");
    if (!reply) return {};
    Value boxed = reply.first();
    return Value(g_variant_get_variant(boxed.v));
  }
  // An integer property's boxed value (v).
  static std::optional<gint32> int_of(const Value& boxed) {
    if (!boxed) return std::nullopt;
    const Value v(g_variant_get_variant(boxed.v));
    if (!g_variant_is_of_type(v.v, G_VARIANT_TYPE_INT32)) return std::nullopt;
    return g_variant_get_int32(v.v);
  }
  std::optional<gint32> int_property(const AtspiNode& n, const char* interface, const char* name) {
    Value reply = call(n, kProperties, "Get", g_variant_new("(ss)", interface, name), "(v)");
    return int_of(reply.first());
  }
  // A short list of children (an application's windows) in one call.
  std::vector<AtspiNode> children_of(const AtspiNode& n) {
    return atspi_nodes_of(call(n, kAccessibleInterface, "GetChildren", nullptr, "(a(so))").first().v, kChildLimit);
  }
  // The application of process `pid` on the registry; remembered until asking it fails.
  std::optional<AtspiNode> application_of(std::uint32_t pid) {
    if (const auto known = applications.find(pid); known != applications.end()) return known->second;
    std::optional<AtspiNode> found;
    for_each_application([&](const AtspiNode& app, std::uint32_t app_pid) {
      if (app_pid == pid) found = app;
      return found.has_value();
    });
    if (found) {
      if (applications.size() >= kApplicationLimit) applications.clear();
      applications[pid] = *found;
    }
    return found;
  }

  std::uint32_t pid_of(const std::string& name) {
    if (const auto known = pids.find(name); known != pids.end()) return known->second;
    if (pids.size() >= kPidCacheLimit) pids.clear();
    Value reply = call({"org.freedesktop.DBus", "/org/freedesktop/DBus"}, "org.freedesktop.DBus",
                       "GetConnectionUnixProcessID", g_variant_new("(s)", name.c_str()), "(u)");
    std::uint32_t pid = 0;
    if (reply) g_variant_get(reply.v, "(u)", &pid);
    return pids[name] = pid;
  }
  // Its states; none when the object is gone.
  std::optional<std::set<AtspiStateType>> states_of(const AtspiNode& n) {
    Value reply = call(n, kAccessibleInterface, "GetState", nullptr, "(au)");
    if (!reply) return std::nullopt;
    return atspi_states_of(reply.first().v);
  }
  bool has_state(const AtspiNode& n, AtspiStateType state) {
    const auto states = states_of(n);
    return states && states->contains(state);
  }
  std::optional<AtspiNode> reference(const AtspiNode& n, const char* interface, const char* method, GVariant* args) {
    return atspi_node_of(call(n, interface, method, args, "((so))").first().v);
  }
  std::optional<AtspiNode> parent_of(const AtspiNode& n) {
    Value ref = property(n, kAccessibleInterface, "Parent");
    return atspi_node_of(ref.v);
  }
  gint child_count(const AtspiNode& n, gint limit) {
    return std::clamp(int_property(n, kAccessibleInterface, "ChildCount").value_or(0), 0, limit);
  }
  std::optional<AtspiNode> child(const AtspiNode& n, gint i) {
    return reference(n, kAccessibleInterface, "GetChildAtIndex", g_variant_new("(i)", i));
  }

  struct Call {
    const char* interface;
    const char* method;
    GVariant* args;
    const char* reply_type;
  };
  struct Answer {
    Value reply;
    bool done = false;
  };
  static void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    Error error;
    answer->reply = Value(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
    answer->done = true;
  }
  // Sends the calls to `n` at once and waits for every answer (or its timeout): the application
  // answers them one after another, but the waits for the round trips overlap.
  std::vector<Answer> call_all(const AtspiNode& n, const std::vector<Call>& calls) {
    std::vector<Answer> answers(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const Call& c = calls[i];
      g_dbus_connection_call(bus.get(), n.bus.c_str(), n.path.c_str(), c.interface, c.method, c.args,
                             G_VARIANT_TYPE(c.reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
                             on_answer, &answers[i]);
    }
    // The answers arrive on this thread's context (the worker's), as the focus events do.
    while (!std::ranges::all_of(answers, &Answer::done)) g_main_context_iteration(context, TRUE);
    return answers;
  }
  // The interfaces `n` lists: none of the others is ever asked of it.
  AtspiInterfaces interfaces_of(const AtspiNode& n) {
    return atspi_interfaces_of(call(n, kAccessibleInterface, "GetInterfaces", nullptr, "(as)").first().v);
  }
  // Its box on the screen; to be asked only of an object that lists the component interface.
  std::optional<PhysicalRect> extents_of(const AtspiNode& n) {
    return atspi_rect_of(
        call(n, kComponentInterface, "GetExtents", g_variant_new("(u)", kScreenCoordinates), "((iiii))").first().v);
  }
  // One element as read at once: what its facts need, and its parent (the probe climbs next).
  struct Fetched {
    AtspiReading reading;
    std::optional<AtspiNode> parent;
    std::optional<gint32> character_count;  // of its text, when it has one
    std::optional<gint32> caret_offset;
    bool gone = false;  // it did not answer for its states, or says it is defunct
  };
  Fetched read(const AtspiNode& n) {
    // What every object answers, its list of interfaces among it; then what that list offers.
    const auto answers =
        call_all(n, {{kAccessibleInterface, "GetRole", nullptr, "(u)"},
                     {kAccessibleInterface, "GetState", nullptr, "(au)"},
                     {kAccessibleInterface, "GetInterfaces", nullptr, "(as)"},
                     {kAccessibleInterface, "GetAttributes", nullptr, "(a{ss})"},
                     {kProperties, "Get", g_variant_new("(ss)", kAccessibleInterface, "AccessibleId"), "(v)"},
                     {kProperties, "Get", g_variant_new("(ss)", kAccessibleInterface, "Parent"), "(v)"}});
    const auto first = [&](std::size_t i) { return answers[i].reply.first(); };
    AtspiReading r;
    r.role = atspi_role_of(first(0).v).value_or(ATSPI_ROLE_INVALID);
    r.states = atspi_states_of(first(1).v);
    const AtspiInterfaces interfaces = atspi_interfaces_of(first(2).v);
    r.text_interface = interfaces.text;
    r.editable_text_interface = interfaces.editable_text;
    r.attributes = atspi_attributes_of(first(3).v);
    if (const Value boxed = first(4); boxed) {
      const Value id(g_variant_get_variant(boxed.v));
      if (g_variant_is_of_type(id.v, G_VARIANT_TYPE_STRING)) r.accessible_id = g_variant_get_string(id.v, nullptr);
    }
    std::optional<AtspiNode> parent;
    if (const Value boxed = first(5); boxed) parent = atspi_node_of(Value(g_variant_get_variant(boxed.v)).v);
    r.pid = pid_of(n.bus);
    const bool gone = !answers[1].reply || r.states.contains(ATSPI_STATE_DEFUNCT);
    Fetched fetched{std::move(r), std::move(parent), std::nullopt, std::nullopt, gone};
    if (!gone) read_offered(n, interfaces, fetched);
    return fetched;
  }
  // Its extents, text length and caret, each asked only of an object that lists its interface.
  void read_offered(const AtspiNode& n, const AtspiInterfaces& interfaces, Fetched& fetched) {
    std::vector<Call> calls;
    if (interfaces.component) {
      calls.push_back({kComponentInterface, "GetExtents", g_variant_new("(u)", kScreenCoordinates), "((iiii))"});
    }
    if (interfaces.text) {
      calls.push_back({kProperties, "Get", g_variant_new("(ss)", kTextInterface, "CharacterCount"), "(v)"});
      calls.push_back({kProperties, "Get", g_variant_new("(ss)", kTextInterface, "CaretOffset"), "(v)"});
    }
    if (calls.empty()) return;
    const auto answers = call_all(n, calls);
    std::size_t next = 0;
    if (interfaces.component) fetched.reading.extents = atspi_rect_of(answers[next++].reply.first().v);
    if (interfaces.text) {
      fetched.character_count = int_of(answers[next].reply.first());
      fetched.caret_offset = int_of(answers[next + 1].reply.first());
    }
  }

  // The desktop's applications other than this program, at most kApplicationLimit.
  template <typename F>
  void for_each_application(F&& f) {
    const AtspiNode desktop{kRegistryName, kRootPath};
    const gint n = child_count(desktop, kApplicationLimit);
    for (gint i = 0; i < n; ++i) {
      const auto app = child(desktop, i);
      if (!app) continue;
      const std::uint32_t pid = pid_of(app->bus);
      if (pid == own_pid) continue;
      if (f(*app, pid)) return;
    }
  }

  // The focused element inside `root`, looked for depth first within the node budget.
  std::optional<AtspiNode> find_focused(const AtspiNode& root, int depth, int& budget) {
    if (--budget < 0 || depth > kSearchDepthLimit) return std::nullopt;
    if (has_state(root, ATSPI_STATE_FOCUSED)) return root;
    const gint n = child_count(root, kChildLimit);
    for (gint i = 0; i < n && budget > 0; ++i) {
      const auto c = child(root, i);
      if (!c || !has_state(*c, ATSPI_STATE_SHOWING)) continue;
      if (auto found = find_focused(*c, depth + 1, budget)) return found;
    }
    return std::nullopt;
  }
};

namespace {

class AtspiElement final : public AccessibleElement {
 public:
  AtspiElement(AtspiAccessibility::State& state, AtspiNode node) : state_(state), node_(std::move(node)) {}
  AtspiElement(AtspiAccessibility::State& state, AtspiNode node, AtspiAccessibility::State::Fetched fetched)
      : state_(state), node_(std::move(node)) {
    take(std::move(fetched));
  }

  [[nodiscard]] ElementFacts facts() const override {
    (void)fetched();
    return *facts_;
  }
  [[nodiscard]] std::unique_ptr<AccessibleElement> parent() const override {
    auto up = fetched_ ? fetched_->parent : state_.parent_of(node_);
    // The application object (always at the root path) is no element of a window.
    if (!up || up->path == kRootPath) return nullptr;
    return std::make_unique<AtspiElement>(state_, std::move(*up));
  }
  // Its text length and caret are read with its facts, and only when it lists the text interface.
  [[nodiscard]] std::optional<std::string> text(std::size_t limit) const override {
    const auto count = fetched().character_count;
    if (!count || *count < 0) return std::nullopt;
    const gint end = static_cast<gint>(std::min<std::size_t>(static_cast<std::size_t>(*count), limit));
    Value reply = state_.call(node_, kTextInterface, "GetText", g_variant_new("(ii)", 0, end), "(s)");
    if (!reply) return std::nullopt;
    const gchar* got = nullptr;
    g_variant_get(reply.v, "(&s)", &got);
    return std::string(got);
  }
  [[nodiscard]] std::optional<PhysicalRect> caret() const override {
    const auto offset = fetched().caret_offset;
    if (!offset || *offset < 0) return std::nullopt;
    // At the end of the text there is no character: the one before it stands for the caret.
    const gint at = *offset;
    const auto answers = state_.call_all(
        node_, {{kTextInterface, "GetCharacterExtents", g_variant_new("(iu)", at, kScreenCoordinates), "(iiii)"},
                {kTextInterface, "GetCharacterExtents", g_variant_new("(iu)", std::max(at - 1, 0), kScreenCoordinates),
                 "(iiii)"}});
    if (const auto box = atspi_rect_of(answers[0].reply.v); box && box->height > 0) {
      return PhysicalRect{box->x, box->y, 1, box->height};
    }
    if (const auto box = atspi_rect_of(answers[1].reply.v); at > 0 && box && box->height > 0) {
      return PhysicalRect{box->x + static_cast<std::int32_t>(box->width), box->y, 1, box->height};
    }
    return std::nullopt;
  }
  bool write(std::string_view text) override {
    if (!fetched().reading.editable_text_interface) return false;
    const std::string owned(text);
    Value reply =
        state_.call(node_, kEditableTextInterface, "SetTextContents", g_variant_new("(s)", owned.c_str()), "(b)");
    gboolean done = FALSE;
    if (reply) g_variant_get(reply.v, "(b)", &done);
    return done != FALSE;
  }

 private:
  void take(AtspiAccessibility::State::Fetched fetched) const {
    facts_ = element_facts_of(fetched.reading);
    fetched_ = std::move(fetched);
  }
  // What was read of it, read now when it has not been yet.
  const AtspiAccessibility::State::Fetched& fetched() const {
    if (!fetched_) take(state_.read(node_));
    return *fetched_;
  }

  AtspiAccessibility::State& state_;
  AtspiNode node_;
  mutable std::optional<ElementFacts> facts_;
  // Read with the facts (its parent, text length and caret offset).
  mutable std::optional<AtspiAccessibility::State::Fetched> fetched_;
};

void on_focus_event(GDBusConnection* /*bus*/, const gchar* sender, const gchar* path, const gchar* /*interface*/,
                    const gchar* /*signal*/, GVariant* parameters, gpointer data) {
  auto* state = static_cast<AtspiAccessibility::State*>(data);
  const auto gained = atspi_focus_gained(parameters);
  if (!sender || !path || !gained) return;
  AtspiNode source{sender, path};
  if (*gained) {
    state->focused = std::move(source);
    state->raw_input->desktop_change(DesktopChange::focus, std::nullopt);
  } else if (state->focused == source) {
    state->focused.reset();
  }
}

}  // namespace

AtspiAccessibility::AtspiAccessibility(RawInputSink& raw_input) : state_(std::make_unique<State>()) {
  state_->raw_input = &raw_input;
}

AtspiAccessibility::~AtspiAccessibility() = default;

bool AtspiAccessibility::connect() {
  auto& s = *state_;
  s.context = g_main_context_new();
  // The focus events are delivered to the context that is the thread's default when subscribing.
  g_main_context_push_thread_default(s.context);
  const auto address = accessibility_bus_address();
  if (!address) return false;
  Error error;
  s.bus = gtk::GObjectPtr<GDBusConnection>(g_dbus_connection_new_for_address_sync(
      address->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  if (!s.bus) return false;
  s.focus_subscription =
      g_dbus_connection_signal_subscribe(s.bus.get(), nullptr, "org.a11y.atspi.Event.Object", "StateChanged", nullptr,
                                         "focused", G_DBUS_SIGNAL_FLAGS_NONE, on_focus_event, &s, nullptr);
  s.register_focus_events();
  return true;
}

void AtspiAccessibility::disconnect() {
  auto& s = *state_;
  if (s.bus) {
    if (s.focus_events_registered) {
      (void)s.call({kRegistryName, "/org/a11y/atspi/registry"}, "org.a11y.atspi.Registry", "DeregisterEvent",
                   g_variant_new("(s)", kFocusEvent), "()");
      s.focus_events_registered = false;
    }
    if (s.focus_subscription != 0) {
      g_dbus_connection_signal_unsubscribe(s.bus.get(), s.focus_subscription);
      s.focus_subscription = 0;
    }
    Error error;
    g_dbus_connection_close_sync(s.bus.get(), nullptr, &error);
    s.bus.reset();
  }
  s.focused.reset();
  s.pids.clear();
  if (s.context) {
    // Subscriptions hand their last notifications to the context: let them run before it goes.
    while (g_main_context_iteration(s.context, FALSE)) {}
    g_main_context_pop_thread_default(s.context);
    g_main_context_unref(s.context);
    s.context = nullptr;
  }
}

void AtspiAccessibility::wake() {
  if (state_->woken) return;
  Error error;
  gtk::GObjectPtr<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!session) return;
  Error set_error;
  Value reply(g_dbus_connection_call_sync(
      session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
      g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 500, nullptr, &set_error));
  // Only a switch the bus took counts: one that timed out is asked again by the next wake.
  state_->woken = static_cast<bool>(reply);
}

void AtspiAccessibility::serve_events() {
  if (!state_->context) return;
  if (state_->bus) state_->register_focus_events();
  for (int i = 0; i < kEventBatchLimit && g_main_context_iteration(state_->context, FALSE); ++i) {}
}

std::unique_ptr<AccessibleElement> AtspiAccessibility::focused_element() {
  auto& s = *state_;
  if (!s.bus) return nullptr;
  // The element the last focus event named keeps the focus until it loses it or is gone (a menu
  // item the keyboard moved to is reported focused without carrying the focused state).
  if (s.focused) {
    // A copy: a focus event served while the states are asked may replace the tracked element.
    const AtspiNode tracked = *s.focused;
    auto fetched = s.read(tracked);
    if (!fetched.gone) return std::make_unique<AtspiElement>(s, tracked, std::move(fetched));
  }
  s.focused.reset();
  // No event seen (the worker started after the focus moved): search the active frames.
  std::optional<AtspiNode> found;
  int budget = kSearchAtspiNodeLimit;
  s.for_each_application([&](const AtspiNode& app, std::uint32_t) {
    const gint frames = s.child_count(app, kChildLimit);
    for (gint i = 0; i < frames && !found && budget > 0; ++i) {
      const auto frame = s.child(app, i);
      if (frame && s.has_state(*frame, ATSPI_STATE_ACTIVE)) found = s.find_focused(*frame, 0, budget);
    }
    return found || budget <= 0;
  });
  if (!found) return nullptr;
  s.focused = found;
  return std::make_unique<AtspiElement>(s, std::move(*found));
}

std::unique_ptr<AccessibleElement> AtspiAccessibility::element_at_point(std::uint32_t pid, PhysicalPosition p) {
  auto& s = *state_;
  if (!s.bus) return nullptr;
  const auto holds = [&](const std::optional<PhysicalRect>& r) {
    return r && p.x >= r->x && p.x < std::int64_t{r->x} + r->width && p.y >= r->y &&
           p.y < std::int64_t{r->y} + r->height;
  };
  const auto app = s.application_of(pid);
  if (!app) return nullptr;
  const auto frames = s.children_of(*app);
  // Gone, or a process that has left the bus: looked up afresh next time.
  if (frames.empty()) s.applications.erase(pid);
  std::optional<AtspiNode> current;
  for (const AtspiNode& frame : frames) {
    const auto answers = s.call_all(frame, {{kAccessibleInterface, "GetState", nullptr, "(au)"},
                                            {kAccessibleInterface, "GetInterfaces", nullptr, "(as)"}});
    if (!atspi_states_of(answers[0].reply.first().v).contains(ATSPI_STATE_SHOWING) ||
        !atspi_interfaces_of(answers[1].reply.first().v).component) {
      continue;
    }
    if (holds(s.extents_of(frame))) {
      current = frame;
      break;
    }
  }
  if (!current) return nullptr;
  // Each step down asks an object that lists the component interface, as the frame does.
  for (int level = 0; level < kPointDescentLimit; ++level) {
    auto deeper =
        s.reference(*current, kComponentInterface, "GetAccessibleAtPoint",
                    g_variant_new("(iiu)", static_cast<gint32>(p.x), static_cast<gint32>(p.y), kScreenCoordinates));
    if (!deeper || *deeper == *current) break;
    current = std::move(deeper);
    if (!s.interfaces_of(*current).component) break;
  }
  return std::make_unique<AtspiElement>(s, std::move(*current));
}

}  // namespace pemo::platform::atspi
