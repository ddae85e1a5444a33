// The harness's tray and shortcut stimuli: a menu choice, a click on the tray icon, a shortcut
// press or release, the launch-at-login entry changed elsewhere, and queries of the tray and of the
// registered shortcuts.
#include <array>

#include "core/json_read.hpp"
#include "harness/harness_session.hpp"

namespace pemo::harness {

namespace json = core::json;

namespace {

constexpr std::array<std::pair<std::string_view, platform::TrayClick>, 5> kClicks{{
    {"left_up", platform::TrayClick::left_up},
    {"left_down", platform::TrayClick::left_down},
    {"right_up", platform::TrayClick::right_up},
    {"right_down", platform::TrayClick::right_down},
    {"double_click", platform::TrayClick::double_click},
}};

json::Value menu_json(const std::vector<platform::MenuItem>& items) {
  json::Value out = json::Value::array();
  for (const auto& item : items) {
    out.push_back(json::Value{
        {"id", item.id}, {"text", item.text}, {"checked", item.checked}, {"children", menu_json(item.children)}});
  }
  return out;
}

}  // namespace

void HarnessSession::register_tray_stimuli() {
  stimuli_["menu"] = [this](const json::Value& v) {
    if (!v.is_string()) return error_line("menu: expected a menu id");
    host_.choose_menu(v.get<std::string>());
    return desktop_answer("menu", json::Value{{"id", v}});
  };
  stimuli_["tray_click"] = [this](const json::Value& v) {
    const auto name = json::read_string(v);
    for (const auto& [text, click] : kClicks) {
      if (name && *name == text) {
        host_.click_tray(click);
        return desktop_answer("tray_click", json::Value{{"click", v}});
      }
    }
    return error_line("tray_click: expected left_up, left_down, right_up, right_down or double_click");
  };
  // {"text":"Alt+S","state":"pressed"|"released"} (pressed when left out).
  stimuli_["shortcut"] = [this](const json::Value& v) {
    const auto text = v.is_object() && v.contains("text") ? json::read_string(v["text"]) : json::Read<std::string>{};
    const auto state = v.is_object() && v.contains("state") ? json::read_string(v["state"])
                                                            : json::Read<std::string>(std::string("pressed"));
    if (!text || !state || (*state != "pressed" && *state != "released")) {
      return error_line(R"(shortcut: expected {"text":…,"state":"pressed"|"released"})");
    }
    host_.press_shortcut(*text,
                         *state == "pressed" ? platform::ShortcutState::pressed : platform::ShortcutState::released);
    return desktop_answer("shortcut", v);
  };
  // The launch-at-login entry as another program (or the user) left it.
  stimuli_["autostart"] = [this](const json::Value& v) {
    if (!v.is_boolean()) return error_line("autostart: expected true or false");
    if (auto set = host_.set_autostart(v.get<bool>()); !set) return error_line("autostart: " + set.error());
    return desktop_answer("autostart", json::Value{{"enabled", v}});
  };
  stimuli_["tray"] = [this](const json::Value&) {
    const auto tray = host_.tray();
    if (!tray) return desktop_answer("tray", json::Value{{"tooltip", nullptr}, {"menu", nullptr}});
    return desktop_answer("tray", json::Value{{"tooltip", tray->tooltip}, {"menu", menu_json(tray->menu)}});
  };
  stimuli_["shortcuts"] = [this](const json::Value&) {
    json::Value registered = json::Value::array();
    for (const auto& s : host_.registered_shortcuts()) registered.push_back(s);
    json::Value answer{{"registered", registered}};
    if (const auto held = host_.window_shortcut()) answer["window"] = {{"text", held->first}, {"window", held->second}};
    return desktop_answer("shortcuts", answer);
  };
}

}  // namespace pemo::harness
