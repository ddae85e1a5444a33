// The six built-in personas the menus offer, with their labels and switch greetings (emoji and
// variation selectors exactly as the pages' presets carry them).
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pemo::companion {

struct PersonaPresetEntry {
  std::string_view id;
  std::string_view label_zh;
  std::string_view label_en;
  std::string_view greeting_zh;
  std::string_view greeting_en;
};

// In menu order; the first is the default persona.
inline constexpr std::array<PersonaPresetEntry, 6> kPersonaPresets{{
    {"fox_gentle", "🦊 温润白狐（默认）", "🦊 Gentle Fox (Default)", "耳朵在呢。", "I'm all ears."},
    {"sharp_reviewer", "🖋️ 毒舌主审", "🖋️ Sharp Reviewer", "先把目标讲人话。",
     "State the real goal first."},
    {"energetic_junior", "✨ 元气学妹", "✨ Peppy Junior", "灵感来啦，冲呀 (｡•̀ᴗ-)✧", "Spark incoming, let's go! (｡•̀ᴗ-)✧"},
    {"guochao_keeper", "🍵 古风司辰", "🍵 Scroll Keeper", "墨已研妥，但凭落笔。", "Ink is ground; write at your ease."},
    {"minimal_hacker", "⌨️ 极简黑客", "⌨️ Zero-Noise Ops", "就绪。给上下文。", "Ready. Drop context."},
    {"lazy_nightowl", "🌙 慵懒夜猫", "🌙 Cozy Night-Owl", "慢点敲嘛，夜还长呢……",
     "Easy there... the night's still young."},
}};

// The persona's greeting (language 0 Chinese, 1 English), or none for an id outside the table
// (exact, case-sensitive).
[[nodiscard]] std::optional<std::string_view> persona_switch_greeting(std::string_view id, int language);

}  // namespace pemo::companion
