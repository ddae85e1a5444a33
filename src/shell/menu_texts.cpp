#include "shell/menu_texts.hpp"

#include "companion/companion_personas.hpp"
#include "shell/state/app_state.hpp"

namespace pemo::shell {

namespace {

constexpr Bilingual kToggleOptTemplate{"✦ 打开 / 收起提示词面板 ({})", "✦ Toggle Prompt Optimizer ({})"};
constexpr std::string_view kTooltipTemplate = "汀禾 · 提示词优化助手 ({})";

std::string with_panel_shortcut(std::string_view text) {
  std::string out(text);
  out.replace(out.find("{}"), 2, state::kDefaultPanelShortcut);
  return out;
}

}  // namespace

std::string toggle_opt_tray_text(bool english) { return with_panel_shortcut(kToggleOptTemplate.in(english)); }

std::string tray_tooltip() { return with_panel_shortcut(kTooltipTemplate); }

std::string_view mute_text(bool muted, bool english) {
  return (muted ? menu_text::kMuteOn : menu_text::kMuteOff).in(english);
}

std::string_view autostart_text(bool on, bool english) {
  return (on ? menu_text::kAutostartOn : menu_text::kAutostartOff).in(english);
}

std::string_view persona_label(std::string_view id, bool english) {
  for (const auto& p : companion::kPersonaPresets) {
    if (p.id == id) return english ? p.label_en : p.label_zh;
  }
  return {};
}

std::string_view tempo_label(std::string_view id, bool english) {
  for (const auto& t : kTempoModes) {
    if (t.id == id) return t.label.in(english);
  }
  return id;
}

std::string persona_bubble(std::string_view id, bool english) {
  const auto greeting = companion::persona_switch_greeting(id, english ? 1 : 0);
  return "✦ " + std::string(greeting.value_or(menu_text::kUnknownPersonaGreeting.in(english)));
}

}  // namespace pemo::shell
