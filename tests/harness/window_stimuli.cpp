// The harness's window and desktop stimuli: monitors, the user's moves and resizes of a window,
// the application in front, failing host operations, and queries of a window, the active
// application and a file of the data folder.
#include <fstream>
#include <sstream>

#include "core/json_read.hpp"
#include "core/json_record.hpp"
#include "harness/harness_session.hpp"

namespace pemo::harness {

namespace json = core::json;

namespace {

struct RectArg {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct MonitorArg {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  RectArg work;
  double scale = 1.0;
  bool primary = false;
};
struct MoveArg {
  std::string window;
  std::int32_t x = 0;
  std::int32_t y = 0;
};
struct ResizeArg {
  std::string window;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct ForegroundArg {
  bool own = false;  // one of our windows: the program's pid
  std::uint32_t pid = 0;
  std::string name;
  bool visible = true;
  bool minimised = false;
};
struct FailArg {
  std::string operation;
  std::string error;
};

const json::RecordFields<RectArg>& describe(std::type_identity<RectArg>) {
  static const json::RecordFields<RectArg> f{
      "Rect",
      {json::field("x", &RectArg::x), json::field("y", &RectArg::y), json::field("width", &RectArg::width),
       json::field("height", &RectArg::height)}};
  return f;
}
const json::RecordFields<MonitorArg>& describe(std::type_identity<MonitorArg>) {
  using R = MonitorArg;
  static const json::RecordFields<R> f{
      "Monitor",
      {json::field("x", &R::x), json::field("y", &R::y), json::field("width", &R::width),
       json::field("height", &R::height), json::field("work", &R::work), json::field("scale", &R::scale),
       json::field("primary", &R::primary)}};
  return f;
}
const json::RecordFields<MoveArg>& describe(std::type_identity<MoveArg>) {
  static const json::RecordFields<MoveArg> f{
      "Move", {json::field("window", &MoveArg::window), json::field("x", &MoveArg::x), json::field("y", &MoveArg::y)}};
  return f;
}
const json::RecordFields<ResizeArg>& describe(std::type_identity<ResizeArg>) {
  static const json::RecordFields<ResizeArg> f{
      "Resize",
      {json::field("window", &ResizeArg::window), json::field("width", &ResizeArg::width),
       json::field("height", &ResizeArg::height)}};
  return f;
}
const json::RecordFields<ForegroundArg>& describe(std::type_identity<ForegroundArg>) {
  using R = ForegroundArg;
  static const json::RecordFields<R> f{
      "Foreground",
      {json::defaulted("own", &R::own), json::defaulted("pid", &R::pid), json::defaulted("name", &R::name),
       json::defaulted("visible", &R::visible), json::defaulted("minimised", &R::minimised)}};
  return f;
}
const json::RecordFields<FailArg>& describe(std::type_identity<FailArg>) {
  static const json::RecordFields<FailArg> f{
      "Fail", {json::field("operation", &FailArg::operation), json::field("error", &FailArg::error)}};
  return f;
}

platform::PhysicalRect rect(const RectArg& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

void HarnessSession::register_window_stimuli() {
  stimuli_["monitors"] = [this](const json::Value& v) {
    auto monitors = json::read_value<std::vector<MonitorArg>>(v);
    if (!monitors) return error_line("monitors: " + monitors.error());
    std::vector<platform::Monitor> list;
    for (const auto& m : *monitors) list.push_back({{m.x, m.y, m.width, m.height}, rect(m.work), m.scale, m.primary});
    desktop_.set_monitors(list);  // the desktop's queries see the same monitors as the windows
    host_.set_monitors(std::move(list));
    return desktop_answer("monitors", json::Value{{"count", monitors->size()}});
  };
  stimuli_["user_moves"] = [this](const json::Value& v) {
    auto move = json::read_value<MoveArg>(v);
    if (!move) return error_line("user_moves: " + move.error());
    host_.user_moves(move->window, {move->x, move->y});
    return desktop_answer("user_moves", v);
  };
  stimuli_["user_resizes"] = [this](const json::Value& v) {
    auto resize = json::read_value<ResizeArg>(v);
    if (!resize) return error_line("user_resizes: " + resize.error());
    host_.user_resizes(resize->window, {resize->width, resize->height});
    return desktop_answer("user_resizes", v);
  };
  // A foreign application's window comes to the front (null: none is in front).
  stimuli_["foreground"] = [this](const json::Value& v) {
    if (v.is_null()) {
      desktop_.bring_to_front(std::nullopt);
      return desktop_answer("foreground", json::Value{{"front", nullptr}});
    }
    auto front = json::read_value<ForegroundArg>(v);
    if (!front) return error_line("foreground: " + front.error());
    if (front->own) {
      front->pid = desktop_.own_pid();
      if (front->name.empty()) front->name = "pemo-desk-buddy";
    }
    if (front->pid == 0 || front->name.empty()) return error_line("foreground: expected pid and name, or own");
    const pemo::doubles::SimForeignWindow window{front->pid, front->name, front->visible, front->minimised};
    auto id = desktop_.find(front->pid, front->name);
    if (id) {
      desktop_.change(*id, window);
    } else {
      id = desktop_.open(window);
    }
    desktop_.set_process_image(front->pid, front->name);
    desktop_.bring_to_front(id);
    // The desktop reports the change of the active window as a window event.
    sensing::count_window_event(raw_input_, platform::DesktopChange::foreground, front->pid);
    return desktop_answer("foreground", v);
  };
  stimuli_["fail"] = [this](const json::Value& v) {
    auto fail = json::read_value<FailArg>(v);
    if (!fail) return error_line("fail: " + fail.error());
    host_.fail(fail->operation, fail->error);
    return desktop_answer("fail", v);
  };
  stimuli_["window"] = [this](const json::Value& v) {
    if (!v.is_string()) return error_line("window: expected a window label");
    const auto w = host_.window(v.get<std::string>());
    return desktop_answer("window", json::Value{{"label", v},
                                                {"position", {{"x", w.position.x}, {"y", w.position.y}}},
                                                {"size", {{"width", w.size.width}, {"height", w.size.height}}},
                                                {"visible", w.visible},
                                                {"focused", w.focused},
                                                {"ignoreCursor", w.ignore_cursor}});
  };
  // Which foreign application is active, and how often the program asked for an activation.
  stimuli_["active"] = [this](const json::Value&) {
    const auto front = desktop_.front();
    const auto window = front ? desktop_.foreign(*front) : std::nullopt;
    json::Value fields{{"pid", nullptr}, {"name", nullptr}, {"activations", desktop_.activations().size()}};
    if (window) {
      fields["pid"] = window->pid;
      fields["name"] = window->name;
    }
    return desktop_answer("active", fields);
  };
  // The bytes of a file in the data folder (a plain name only), or null.
  stimuli_["data_file"] = [this](const json::Value& v) {
    const auto name = json::read_string(v);
    if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..") {
      return error_line("data_file: expected a plain file name");
    }
    std::ifstream in(options_.data_dir / *name, std::ios::binary);
    json::Value fields{{"name", *name}, {"text", nullptr}};
    if (in) {
      std::stringstream bytes;
      bytes << in.rdbuf();
      fields["text"] = bytes.str();
    }
    return desktop_answer("data_file", fields);
  };
}

}  // namespace pemo::harness
