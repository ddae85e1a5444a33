// The tray: its icon and menu of eight entries (built in Chinese once, at start), the relabelling
// when the language, the selection or a switch changes, the menu handler both menus share, the
// icon's click, launch at login from the menu, and quitting once with a farewell.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell {

// The program ends this long after the farewell, so the pet page can play it.
inline constexpr std::uint64_t kQuitAfterFarewellMs = 340;

// Builds the tray menu and icon and keeps the relabelled entries' handles; the host's error
// otherwise (the setup step's failure).
platform::Status build_tray_icon_and_menu(state::App& app, bool autostart_on, bool companion_on);

// Persona, tempo, mute and companion-settings entries from the selection on disk, in the current
// language. Silent on every failure; nothing before the tray is built.
void refresh_tray_menu_texts(state::App& app);

// Sets the UI language ("en" exactly is English) and relabels the whole tray in it.
void set_app_locale(state::App& app, std::string_view locale);

void on_tray_menu_event(state::App& app, std::string_view id);
void on_tray_icon_event(state::App& app, platform::TrayClick click);

}  // namespace pemo::shell
