// The harness's focused-input stimulus and queries: the element that holds the focus in the
// window in front (simulated), the foreground target the companion and the in-place optimizer
// read, and a value written into it. In desktop mode the queries ask the real desktop over AT-SPI.
#include "core/json_read.hpp"
#include "core/json_record.hpp"
#include "harness/harness_session.hpp"
#include "sensing/desktop_queries.hpp"
#include "sensing/foreground_target.hpp"

namespace pemo::harness {

namespace json = core::json;

namespace {

struct ElementRectArg {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct FocusedElementArg {
  std::string kind;
  std::optional<std::string> text;
  std::optional<ElementRectArg> rect;
  bool password = false;
  bool read_only = false;
  bool terminal = false;
  bool refuses_write = false;
};

const json::RecordFields<ElementRectArg>& describe(std::type_identity<ElementRectArg>) {
  using R = ElementRectArg;
  static const json::RecordFields<R> f{"Rect",
                                       {json::field("x", &R::x), json::field("y", &R::y),
                                        json::field("width", &R::width), json::field("height", &R::height)}};
  return f;
}
const json::RecordFields<FocusedElementArg>& describe(std::type_identity<FocusedElementArg>) {
  using R = FocusedElementArg;
  static const json::RecordFields<R> f{
      "FocusedElement",
      {json::field("kind", &R::kind), json::field("text", &R::text), json::field("rect", &R::rect),
       json::defaulted("password", &R::password), json::defaulted("readOnly", &R::read_only),
       json::defaulted("terminal", &R::terminal), json::defaulted("refusesWrite", &R::refuses_write)}};
  return f;
}

std::optional<platform::ElementKind> kind_named(std::string_view name) {
  using K = platform::ElementKind;
  static constexpr std::pair<std::string_view, K> kKinds[] = {
      {"edit", K::edit},         {"combo_box", K::combo_box}, {"popup", K::popup}, {"text", K::text},
      {"document", K::document}, {"group", K::group},         {"pane", K::pane},   {"other", K::other}};
  for (const auto& [n, k] : kKinds) {
    if (n == name) return k;
  }
  return std::nullopt;
}

void write_target(json::Writer& w, const sensing::ForegroundTarget& t) {
  w.begin_object().key("app").string(t.app).key("text").optional_string(t.text).key("pid");
  if (t.pid) {
    w.u64(*t.pid);
  } else {
    w.null();
  }
  w.key("windowId");
  if (t.window_id) {
    w.u64(*t.window_id);
  } else {
    w.null();
  }
  w.key("inputFound").boolean(t.input_found).key("terminal").boolean(t.terminal);
  w.key("secureInput").boolean(t.secure_input).end_object();
}

}  // namespace

sensing::ForegroundTarget HarnessSession::foreground_target() {
  auto& d = desktop();
  const auto got = sensing::capture_foreground_app(d, application_->state().last_external_foreground, d.own_pid());
  return sensing::probe_foreground_target(*focus_worker_, got.snapshot);
}

void HarnessSession::register_focus_target_stimuli() {
  // The element with the focus in the window in front: {kind, text, rect, password, readOnly,
  // terminal, refusesWrite}; without a rect it covers that window.
  stimuli_["focused_element"] = [this](const json::Value& v) {
    auto arg = json::read_value<FocusedElementArg>(v);
    if (!arg) return error_line("focused_element: " + arg.error());
    const auto kind = kind_named(arg->kind);
    if (!kind) return error_line("focused_element: unknown kind \"" + arg->kind + "\"");
    const auto front = desktop_.front();
    const auto window = front ? desktop_.foreign(*front) : std::nullopt;
    if (!window) return error_line("focused_element: no application is in front");
    platform::ElementFacts f;
    f.kind = *kind;
    f.password = arg->password || arg->terminal;
    const bool editable = *kind == platform::ElementKind::edit || *kind == platform::ElementKind::combo_box;
    f.has_value = editable;
    f.text_edit = editable && !arg->read_only;
    f.has_text = arg->text.has_value();
    f.read_only = arg->read_only;
    f.focusable = true;
    f.rect = arg->rect ? platform::PhysicalRect{arg->rect->x, arg->rect->y, arg->rect->width, arg->rect->height}
                       : window->frame;
    f.pid = window->pid;
    accessibility_.clear();
    accessibility_.focus(accessibility_.add({f, std::nullopt, arg->text, std::nullopt, arg->refuses_write}));
    program_probe_->follow_accessibility(true);
    return desktop_answer("focused_element", v);
  };
  // {"foreground_target":true}: {"target":{app, text, pid, windowId, inputFound, terminal, secureInput}}.
  stimuli_["foreground_target"] = [this](const json::Value&) {
    json::Writer w;
    w.begin_object().key("desktop").string("foreground_target").key("target");
    write_target(w, foreground_target());
    return w.end_object().take();
  };
  // {"set_focused_value":"text"}: {"result":bool}, written into the target's focused input.
  stimuli_["set_focused_value"] = [this](const json::Value& v) {
    const auto text = json::read_string(v);
    if (!text) return error_line("set_focused_value: expected a text");
    const auto target = foreground_target();
    const bool written =
        target.pid && focus_worker_->set_focused_value(*target.pid, *text, sensing::kForegroundTargetWaitMs);
    return desktop_answer("set_focused_value", json::Value{{"result", written}});
  };
}

}  // namespace pemo::harness
