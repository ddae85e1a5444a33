#include "platform/x11/atspi_accessibility.hpp"

#include <atspi/atspi.h>
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "core/diagnostics.hpp"
#include "platform/x11/atspi_element_facts.hpp"
#include "sensing/raw_input_counters.hpp"

namespace pemo::platform::x11 {
namespace {

constexpr int kApplicationLimit = 128;
constexpr int kChildLimit = 256;
constexpr int kSearchNodeLimit = 2000;
constexpr int kSearchDepthLimit = 40;
constexpr int kPointDescentLimit = 12;
constexpr int kEventBatchLimit = 512;

// One owned GObject reference.
template <typename T>
struct Ref {
  T* p = nullptr;
  Ref() = default;
  explicit Ref(T* owned) : p(owned) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      reset();
      p = std::exchange(o.p, nullptr);
    }
    return *this;
  }
  ~Ref() { reset(); }
  void reset() {
    if (p) g_object_unref(p);
    p = nullptr;
  }
  explicit operator bool() const { return p != nullptr; }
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

std::optional<PhysicalRect> rect_of(AtspiRect* r) {
  if (!r) return std::nullopt;
  std::optional<PhysicalRect> out;
  if (r->width >= 0 && r->height >= 0) {
    out = PhysicalRect{r->x, r->y, static_cast<std::uint32_t>(r->width), static_cast<std::uint32_t>(r->height)};
  }
  g_free(r);
  return out;
}

std::optional<PhysicalRect> extents_of(AtspiAccessible* a) {
  Ref<AtspiComponent> component(atspi_accessible_get_component_iface(a));
  if (!component) return std::nullopt;
  Error error;
  return rect_of(atspi_component_get_extents(component.p, ATSPI_COORD_TYPE_SCREEN, &error));
}

bool has_state(AtspiAccessible* a, AtspiStateType state) {
  Ref<AtspiStateSet> set(atspi_accessible_get_state_set(a));
  return set && atspi_state_set_contains(set.p, state);
}

std::uint32_t pid_of(AtspiAccessible* a) {
  Error error;
  const guint pid = atspi_accessible_get_process_id(a, &error);
  return error ? 0 : pid;
}

AtspiReading read(AtspiAccessible* a) {
  AtspiReading r;
  Error role_error;
  r.role = atspi_accessible_get_role(a, &role_error);
  if (Ref<AtspiStateSet> set{atspi_accessible_get_state_set(a)}) {
    if (GArray* states = atspi_state_set_get_states(set.p)) {
      for (guint i = 0; i < states->len; ++i) r.states.insert(g_array_index(states, AtspiStateType, i));
      g_array_free(states, TRUE);
    }
  }
  r.text_interface = Ref<AtspiText>(atspi_accessible_get_text_iface(a)).p != nullptr;
  r.editable_text_interface = Ref<AtspiEditableText>(atspi_accessible_get_editable_text_iface(a)).p != nullptr;
  Error attr_error;
  if (GHashTable* attributes = atspi_accessible_get_attributes(a, &attr_error)) {
    GHashTableIter it;
    gpointer key = nullptr;
    gpointer value = nullptr;
    g_hash_table_iter_init(&it, attributes);
    while (g_hash_table_iter_next(&it, &key, &value)) {
      if (key && value) r.attributes[static_cast<const char*>(key)] = static_cast<const char*>(value);
    }
    g_hash_table_unref(attributes);
  }
  Error id_error;
  if (gchar* id = atspi_accessible_get_accessible_id(a, &id_error)) {
    r.accessible_id = id;
    g_free(id);
  }
  r.extents = extents_of(a);
  r.pid = pid_of(a);
  return r;
}

class AtspiElement final : public AccessibleElement {
 public:
  explicit AtspiElement(Ref<AtspiAccessible> a) : a_(std::move(a)) {}

  [[nodiscard]] ElementFacts facts() const override {
    if (!facts_) facts_ = element_facts_of(read(a_.p));
    return *facts_;
  }
  [[nodiscard]] std::unique_ptr<AccessibleElement> parent() const override {
    Error error;
    Ref<AtspiAccessible> up(atspi_accessible_get_parent(a_.p, &error));
    if (!up) return nullptr;
    Error role_error;
    // The application object is no element of a window.
    if (atspi_accessible_get_role(up.p, &role_error) == ATSPI_ROLE_APPLICATION) return nullptr;
    return std::make_unique<AtspiElement>(std::move(up));
  }
  [[nodiscard]] std::optional<std::string> text(std::size_t limit) const override {
    Ref<AtspiText> text(atspi_accessible_get_text_iface(a_.p));
    if (!text) return std::nullopt;
    Error count_error;
    const gint count = atspi_text_get_character_count(text.p, &count_error);
    if (count_error || count < 0) return std::nullopt;
    const gint end = static_cast<gint>(std::min<std::size_t>(static_cast<std::size_t>(count), limit));
    Error error;
    gchar* got = atspi_text_get_text(text.p, 0, end, &error);
    if (!got) return std::nullopt;
    std::string out(got);
    g_free(got);
    return out;
  }
  [[nodiscard]] std::optional<PhysicalRect> caret() const override {
    Ref<AtspiText> text(atspi_accessible_get_text_iface(a_.p));
    if (!text) return std::nullopt;
    Error offset_error;
    const gint offset = atspi_text_get_caret_offset(text.p, &offset_error);
    if (offset_error || offset < 0) return std::nullopt;
    // At the end of the text there is no character: the one before it stands for the caret.
    for (const gint at : {offset, offset - 1}) {
      if (at < 0) continue;
      Error error;
      const auto box = rect_of(atspi_text_get_character_extents(text.p, at, ATSPI_COORD_TYPE_SCREEN, &error));
      if (box && box->height > 0)
        return PhysicalRect{box->x + (at < offset ? static_cast<std::int32_t>(box->width) : 0), box->y, 1, box->height};
    }
    return std::nullopt;
  }
  bool write(std::string_view text) override {
    Ref<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(a_.p));
    if (!editable) return false;
    const std::string owned(text);
    Error error;
    return atspi_editable_text_set_text_contents(editable.p, owned.c_str(), &error) && !error;
  }

 private:
  Ref<AtspiAccessible> a_;
  mutable std::optional<ElementFacts> facts_;
};

Ref<AtspiAccessible> child(AtspiAccessible* a, gint i) {
  Error error;
  return Ref<AtspiAccessible>(atspi_accessible_get_child_at_index(a, i, &error));
}

gint child_count(AtspiAccessible* a, gint limit) {
  Error error;
  const gint n = atspi_accessible_get_child_count(a, &error);
  return error ? 0 : std::clamp(n, 0, limit);
}

bool rect_holds(const std::optional<PhysicalRect>& r, PhysicalPosition p) {
  return r && p.x >= r->x && p.x < std::int64_t{r->x} + r->width && p.y >= r->y && p.y < std::int64_t{r->y} + r->height;
}

}  // namespace

struct AtspiAccessibility::State {
  GMainContext* context = nullptr;
  AtspiEventListener* listener = nullptr;
  Ref<AtspiAccessible> focused;  // the last element the service reported focused
  bool woken = false;
  std::uint32_t own_pid = static_cast<std::uint32_t>(getpid());

  // The desktop's applications other than this program, at most kApplicationLimit.
  template <typename F>
  void for_each_application(F&& f) {
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return;
    const gint n = child_count(desktop.p, kApplicationLimit);
    for (gint i = 0; i < n; ++i) {
      Ref<AtspiAccessible> app = child(desktop.p, i);
      if (!app) continue;
      const std::uint32_t pid = pid_of(app.p);
      if (pid == own_pid) continue;
      if (f(app, pid)) return;
    }
  }
};

namespace {

void on_focus_event(AtspiEvent* event, void* data) {
  auto* state = static_cast<AtspiAccessibility::State*>(data);
  if (event->source && event->detail1 == 1) {
    state->focused = Ref<AtspiAccessible>(static_cast<AtspiAccessible*>(g_object_ref(event->source)));
    sensing::process_raw_input_counters().window_events.fetch_add(1);
  } else if (event->source && event->source == state->focused.p) {
    state->focused.reset();
  }
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

// The focused element inside `root`, looked for depth first within the node budget.
Ref<AtspiAccessible> find_focused(AtspiAccessible* root, int depth, int& budget) {
  if (--budget < 0 || depth > kSearchDepthLimit) return {};
  if (has_state(root, ATSPI_STATE_FOCUSED))
    return Ref<AtspiAccessible>(static_cast<AtspiAccessible*>(g_object_ref(root)));
  const gint n = child_count(root, kChildLimit);
  for (gint i = 0; i < n && budget > 0; ++i) {
    Ref<AtspiAccessible> c = child(root, i);
    if (!c || !has_state(c.p, ATSPI_STATE_SHOWING)) continue;
    if (auto found = find_focused(c.p, depth + 1, budget)) return found;
  }
  return {};
}

}  // namespace

AtspiAccessibility::AtspiAccessibility() : state_(std::make_unique<State>()) {}

AtspiAccessibility::~AtspiAccessibility() = default;

namespace {

// libatspi keeps one connection and one main context for the whole process: the context is made
// once and never freed, and each worker thread that connects makes it its own while it runs.
GMainContext* worker_context() {
  static GMainContext* const context = [] {
    GMainContext* c = g_main_context_new();
    atspi_init();
    atspi_set_main_context(c);
    return c;
  }();
  return context;
}

}  // namespace

bool AtspiAccessibility::connect() {
  state_->context = worker_context();
  g_main_context_push_thread_default(state_->context);
  if (!atspi_get_a11y_bus()) return false;
  state_->listener = atspi_event_listener_new(on_focus_event, state_.get(), nullptr);
  Error error;
  if (!atspi_event_listener_register(state_->listener, "object:state-changed:focused", &error)) {
    core::diagnostic("Accessibility", "focus events cannot be followed; the focus is searched for");
  }
  return true;
}

void AtspiAccessibility::disconnect() {
  if (state_->listener) {
    atspi_event_listener_deregister(state_->listener, "object:state-changed:focused", nullptr);
    g_object_unref(state_->listener);
    state_->listener = nullptr;
  }
  state_->focused.reset();
  if (state_->context) g_main_context_pop_thread_default(state_->context);
  state_->context = nullptr;
}

void AtspiAccessibility::wake() {
  if (state_->woken) return;
  state_->woken = true;
  Error error;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return;
  Error set_error;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                                  g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)),
                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 500, nullptr, &set_error);
  if (reply) g_variant_unref(reply);
  g_object_unref(bus);
}

void AtspiAccessibility::serve_events() {
  for (int i = 0; i < kEventBatchLimit && g_main_context_iteration(state_->context, FALSE); ++i) {}
}

std::unique_ptr<AccessibleElement> AtspiAccessibility::focused_element() {
  auto& tracked = state_->focused;
  // The element the last focus event named keeps the focus until it loses it or is gone (a menu
  // item the keyboard moved to is reported focused without carrying the focused state).
  if (tracked) {
    Error gone;
    (void)atspi_accessible_get_role(tracked.p, &gone);
    if (!gone && !has_state(tracked.p, ATSPI_STATE_DEFUNCT)) {
      return std::make_unique<AtspiElement>(
          Ref<AtspiAccessible>(static_cast<AtspiAccessible*>(g_object_ref(tracked.p))));
    }
  }
  tracked.reset();
  // No event seen (the worker started after the focus moved): search the active frames.
  Ref<AtspiAccessible> found;
  int budget = kSearchNodeLimit;
  state_->for_each_application([&](Ref<AtspiAccessible>& app, std::uint32_t) {
    const gint frames = child_count(app.p, kChildLimit);
    for (gint i = 0; i < frames && !found && budget > 0; ++i) {
      Ref<AtspiAccessible> frame = child(app.p, i);
      if (frame && has_state(frame.p, ATSPI_STATE_ACTIVE)) found = find_focused(frame.p, 0, budget);
    }
    return found || budget <= 0;
  });
  if (!found) return nullptr;
  tracked = Ref<AtspiAccessible>(static_cast<AtspiAccessible*>(g_object_ref(found.p)));
  return std::make_unique<AtspiElement>(std::move(found));
}

std::unique_ptr<AccessibleElement> AtspiAccessibility::element_at_point(std::uint32_t pid, PhysicalPosition p) {
  Ref<AtspiAccessible> current;
  state_->for_each_application([&](Ref<AtspiAccessible>& app, std::uint32_t app_pid) {
    if (app_pid != pid) return false;
    const gint frames = child_count(app.p, kChildLimit);
    for (gint i = 0; i < frames && !current; ++i) {
      Ref<AtspiAccessible> frame = child(app.p, i);
      if (frame && has_state(frame.p, ATSPI_STATE_SHOWING) && rect_holds(extents_of(frame.p), p)) {
        current = std::move(frame);
      }
    }
    return true;
  });
  if (!current) return nullptr;
  for (int level = 0; level < kPointDescentLimit; ++level) {
    Ref<AtspiComponent> component(atspi_accessible_get_component_iface(current.p));
    if (!component) break;
    Error error;
    Ref<AtspiAccessible> deeper(
        atspi_component_get_accessible_at_point(component.p, p.x, p.y, ATSPI_COORD_TYPE_SCREEN, &error));
    if (!deeper || deeper.p == current.p) break;
    current = std::move(deeper);
  }
  return std::make_unique<AtspiElement>(std::move(current));
}

}  // namespace pemo::platform::x11
