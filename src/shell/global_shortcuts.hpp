// The two global shortcuts: the panel's (toggles the optimizer panel; "Alt+S" at every start,
// never saved) and the in-place optimizer's (the preferences' magicOptimize.shortcut, registered
// only while magicOptimize.enabled). Registration replaces the whole set; what was accepted and
// why a text was refused live in four separately locked values of the state.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/json_record.hpp"
#include "platform/host.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell {

// One shortcut as the pages see it.
struct ShortcutStatus {
  std::string shortcut;
  bool registered = false;
  std::optional<std::string> error;
  bool operator==(const ShortcutStatus&) const = default;
};
const core::json::RecordFields<ShortcutStatus>& describe(std::type_identity<ShortcutStatus>);

// Accepted (its status) or refused (the rejection text).
using ShortcutResult = std::expected<ShortcutStatus, std::string>;

struct ShortcutResults {
  ShortcutResult panel;
  ShortcutResult magic;
};

// Unregisters every shortcut of the program, then registers the panel's and, when switched on, the
// in-place optimizer's; stores what was accepted and the rejection texts.
ShortcutResults register_global_shortcuts(state::App& app, std::string_view panel_text, std::string_view magic_text,
                                          bool magic_enabled);

// The in-place optimizer's text and switch in force ("Alt+E" and on when the preferences' lock is
// poisoned).
[[nodiscard]] std::pair<std::string, bool> magic_shortcut_setting(state::App& app);

// Re-registers both with a new panel text (the in-place optimizer's from the preferences).
ShortcutResult apply_global_shortcut(state::App& app, std::string_view panel_text);

// At start: "Alt+S" and the preferences' text; a refused panel shortcut is tried once more.
void register_startup_shortcuts(state::App& app);

[[nodiscard]] ShortcutStatus panel_shortcut_status(state::App& app);
[[nodiscard]] ShortcutStatus magic_shortcut_status(state::App& app);

enum class ShortcutAction : std::uint8_t { none, start_magic, toggle_panel };

// What a press or release of a registered combination does: a release nothing; the in-place
// optimizer's combination (while switched on) starts it; any other toggles the panel.
[[nodiscard]] ShortcutAction shortcut_action(state::App& app, std::string_view pressed, platform::ShortcutState state);

// The host's shortcut handler.
void on_global_shortcut(state::App& app, std::string_view pressed, platform::ShortcutState state);

}  // namespace pemo::shell
