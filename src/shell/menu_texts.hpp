// Every text of the tray menu, the pet's quick menu and the menu bubbles, in both languages, with
// the menu ids both menus share and the presence tempos they offer. The persona labels and
// greetings are the companion's persona table.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pemo::shell {

// Menu ids; one handler serves the tray menu and the quick menu.
namespace menu_id {
inline constexpr std::string_view kToggleOpt = "toggle_opt";
inline constexpr std::string_view kToggleCompanion = "toggle_companion";
inline constexpr std::string_view kPersonaPrefix = "persona:";
inline constexpr std::string_view kTempoPrefix = "tempo:";
inline constexpr std::string_view kMute = "tempo:mute1h";
inline constexpr std::string_view kCompanionSettings = "open_companion_settings";
inline constexpr std::string_view kToggleAutostart = "toggle_autostart";
inline constexpr std::string_view kResetPosition = "reset_pos";
inline constexpr std::string_view kQuit = "quit";
// The two submenus carry ids only so their titles can be relabelled.
inline constexpr std::string_view kPersonaSubmenu = "persona_menu";
inline constexpr std::string_view kTempoSubmenu = "tempo_menu";
}  // namespace menu_id

struct Bilingual {
  std::string_view zh;
  std::string_view en;
  [[nodiscard]] constexpr std::string_view in(bool english) const { return english ? en : zh; }
};

struct TempoModeEntry {
  std::string_view id;
  Bilingual label;
};

// In menu order.
inline constexpr std::array<TempoModeEntry, 3> kTempoModes{{
    {"silent", {"静默伴读（心流零打扰）", "Silent Focus (Flow Mode)"}},
    {"balanced", {"适度回应（默认推荐）", "Balanced Tempo (Default)"}},
    {"lively", {"热闹捧场（高频陪伴）", "Lively Cheer (Expressive)"}},
}};

namespace menu_text {
inline constexpr Bilingual kPersonaTitle{"陪伴性格预设", "Companion Persona"};
inline constexpr Bilingual kTempoTitle{"陪伴打扰度", "Presence Tempo"};
inline constexpr Bilingual kMuteOff{"🔕 暂停气泡说话 1 小时", "🔕 Mute Speech Bubbles for 1h"};
inline constexpr Bilingual kMuteOn{"🔕 已暂停气泡说话 1 小时（点击恢复）", "🔕 Speech Muted for 1h (Click to Resume)"};
inline constexpr Bilingual kTraySettings{"自定义性格微调与词包…", "Customize Persona & Tone Packs…"};
inline constexpr Bilingual kQuickSettings{"✦ 自定义性格微调与词包…", "✦ Customize Persona & Tone Packs…"};
inline constexpr Bilingual kQuickToggleOpt{"打开提示词优化面板", "Open Prompt Optimizer"};
inline constexpr Bilingual kAutostartOn{"✓ 开机自动启动：已开启", "✓ Launch at Login: On"};
inline constexpr Bilingual kAutostartOff{"○ 开机自动启动：未开启", "○ Launch at Login: Off"};
inline constexpr Bilingual kResetPosition{"重置汀禾与面板位置", "Reset Window Positions"};
inline constexpr Bilingual kQuit{"退出汀禾", "Quit Pemo"};
inline constexpr Bilingual kMutedBubble{"✦ 已开启 1 小时专注静音（仅做微动作不弹气泡）",
                                        "✦ Speech muted for 1 hour (animations stay active)"};
inline constexpr Bilingual kUnmutedBubble{"✦ 已恢复陪伴气泡说话～", "✦ Speech bubbles resumed!"};
inline constexpr Bilingual kUnknownPersonaGreeting{"就绪！", "Ready!"};
}  // namespace menu_text

// The tray's panel entry and the icon's tooltip always name "Alt+S", the panel shortcut every run
// starts with, whatever it was changed to later. The tooltip has no English text.
[[nodiscard]] std::string toggle_opt_tray_text(bool english);
[[nodiscard]] std::string tray_tooltip();
[[nodiscard]] std::string_view mute_text(bool muted, bool english);
[[nodiscard]] std::string_view autostart_text(bool on, bool english);
// The persona's label in the language (none outside the table: the id itself is not a label).
[[nodiscard]] std::string_view persona_label(std::string_view id, bool english);
// The tempo's label; the id itself for one outside the table.
[[nodiscard]] std::string_view tempo_label(std::string_view id, bool english);
// "✦ " + the persona's greeting ("就绪！" / "Ready!" outside the table).
[[nodiscard]] std::string persona_bubble(std::string_view id, bool english);

}  // namespace pemo::shell
