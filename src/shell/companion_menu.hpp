// The companion's menu entries shared by the tray and the pet's quick menu (persona, tempo, the
// one-hour mute, the companion settings), the quick menu itself, and what choosing them does.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "companion_store/companion_selection.hpp"
#include "platform/host.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell {

// One enabled entry without accelerator or children.
[[nodiscard]] platform::MenuItem menu_entry(platform::MenuItemKind kind, std::string_view id, std::string_view text);

// The persona submenu, each persona checked when it is the selected one.
[[nodiscard]] platform::MenuItem persona_submenu(const companion_store::CompanionSelection& selection, bool english);
// The tempo submenu: the three tempos, a separator, and the mute entry.
[[nodiscard]] platform::MenuItem tempo_submenu(const companion_store::CompanionSelection& selection, bool muted,
                                               bool english);

// The wall clock in Unix milliseconds (0 before 1970).
[[nodiscard]] std::int64_t now_unix_ms(const state::App& app);

// Builds the quick menu anew and pops it up on the pet window at the pointer; the rejection text
// ("未找到桌宠窗口" without a pet window) otherwise.
std::expected<void, std::string> show_pet_quick_menu(state::App& app);

// Acts on a companion id (settings, persona, tempo, mute) and answers whether it was one; every
// other id is left to the tray handler.
bool handle_companion_menu_item(state::App& app, std::string_view id);

}  // namespace pemo::shell
