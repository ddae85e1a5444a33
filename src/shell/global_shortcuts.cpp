#include "shell/global_shortcuts.hpp"

#include "magic/magic_trigger.hpp"
#include "shell/app_magic.hpp"

#include "core/hotkey.hpp"
#include "core/unicode.hpp"
#include "shell/undo_key.hpp"
#include "shell/windows/panel_visibility.hpp"

namespace pemo::shell {

namespace json = core::json;

namespace {

using Parsed = std::expected<core::ParsedHotkey, std::string>;

std::string filled(std::string_view pattern, std::string_view first, std::string_view second = {}) {
  std::string out(pattern);
  out.replace(out.find("{}"), 2, first);
  if (const auto at = out.find("{}"); at != std::string::npos) out.replace(at, 2, second);
  return out;
}

constexpr std::string_view kPanelInvalid = "无效的面板快捷键格式「{}」: {}";
constexpr std::string_view kMagicInvalid = "无效的魔法快捷键格式「{}」: {}";
constexpr std::string_view kPanelTaken = "无法注册面板快捷键「{}」（可能已被占用）: {}";
constexpr std::string_view kMagicTaken = "无法注册魔法快捷键「{}」（可能已被占用）: {}";
constexpr std::string_view kSameAsPanel = "魔法快捷键「{}」不能与打开面板快捷键相同";

ShortcutResult refused(core::Guarded<std::optional<std::string>>& error, std::string text) {
  error.write_or_skip([&](std::optional<std::string>& e) { e = text; });
  return std::unexpected(std::move(text));
}

ShortcutResult accepted(core::Guarded<std::string>& shortcut, core::Guarded<std::optional<std::string>>& error,
                        std::string_view text, bool registered) {
  shortcut.write_or_skip([&](std::string& s) { s = text; });
  error.write_or_skip([](std::optional<std::string>& e) { e.reset(); });
  return ShortcutStatus{std::string(text), registered, std::nullopt};
}

ShortcutResult register_panel(state::App& app, std::string_view text, const Parsed& parsed) {
  state::SharedAppState& s = app.state;
  if (!parsed) return refused(s.panel_shortcut_error, filled(kPanelInvalid, text, parsed.error()));
  if (auto ok = app.host.register_shortcut(text); !ok) {
    return refused(s.panel_shortcut_error, filled(kPanelTaken, text, ok.error()));
  }
  return accepted(s.panel_shortcut, s.panel_shortcut_error, text, true);
}

// The same-as-panel test comes before the switch: a text equal to the panel's is refused even
// while the in-place optimizer is off.
ShortcutResult register_magic(state::App& app, std::string_view text, const Parsed& parsed, const Parsed& panel,
                              bool enabled) {
  state::SharedAppState& s = app.state;
  if (!parsed) return refused(s.magic_shortcut_error, filled(kMagicInvalid, text, parsed.error()));
  if (panel && *panel == *parsed) return refused(s.magic_shortcut_error, filled(kSameAsPanel, text));
  if (!enabled) return accepted(s.magic_shortcut, s.magic_shortcut_error, text, false);
  if (auto ok = app.host.register_shortcut(text); !ok) {
    return refused(s.magic_shortcut_error, filled(kMagicTaken, text, ok.error()));
  }
  return accepted(s.magic_shortcut, s.magic_shortcut_error, text, true);
}

}  // namespace

const json::RecordFields<ShortcutStatus>& describe(std::type_identity<ShortcutStatus>) {
  static const json::RecordFields<ShortcutStatus> fields{
      "ShortcutStatus",
      {json::field("shortcut", &ShortcutStatus::shortcut), json::field("registered", &ShortcutStatus::registered),
       json::field("error", &ShortcutStatus::error)}};
  return fields;
}

ShortcutResults register_global_shortcuts(state::App& app, std::string_view panel_text, std::string_view magic_text,
                                          bool magic_enabled) {
  const std::string_view panel = core::unicode::trim(panel_text);
  const std::string_view magic = core::unicode::trim(magic_text);
  const Parsed panel_parsed = core::parse_hotkey(panel);
  const Parsed magic_parsed = core::parse_hotkey(magic);
  (void)app.host.unregister_all_shortcuts();
  ShortcutResult panel_result = register_panel(app, panel, panel_parsed);
  ShortcutResult magic_result = register_magic(app, magic, magic_parsed, panel_parsed, magic_enabled);
  return {std::move(panel_result), std::move(magic_result)};
}

std::pair<std::string, bool> magic_shortcut_setting(state::App& app) {
  return app.state.user_preferences.read_or(
      std::pair<std::string, bool>{std::string(state::kDefaultMagicShortcut), true},
      [](const prefs::StoredUserPreferences& p) {
        return std::pair<std::string, bool>{p.magic_optimize.shortcut, p.magic_optimize.enabled};
      });
}

ShortcutResult apply_global_shortcut(state::App& app, std::string_view panel_text) {
  const auto [magic, enabled] = magic_shortcut_setting(app);
  return register_global_shortcuts(app, panel_text, magic, enabled).panel;
}

void register_startup_shortcuts(state::App& app) {
  const auto [magic, enabled] = magic_shortcut_setting(app);
  if (!register_global_shortcuts(app, state::kDefaultPanelShortcut, magic, enabled).panel) {
    (void)register_global_shortcuts(app, state::kDefaultPanelShortcut, magic, enabled);
  }
}

ShortcutStatus panel_shortcut_status(state::App& app) {
  auto shortcut = app.state.panel_shortcut.read_or(std::string(state::kDefaultPanelShortcut),
                                                   [](const std::string& t) { return t; });
  auto error = app.state.panel_shortcut_error.read_or(std::optional<std::string>{},
                                                      [](const std::optional<std::string>& e) { return e; });
  const bool registered = !error.has_value();
  return {std::move(shortcut), registered, std::move(error)};
}

ShortcutStatus magic_shortcut_status(state::App& app) {
  auto shortcut = app.state.magic_shortcut.read_or(std::string(state::kDefaultMagicShortcut),
                                                   [](const std::string& t) { return t; });
  const bool enabled = magic_shortcut_setting(app).second;
  auto error = app.state.magic_shortcut_error.read_or(std::optional<std::string>{},
                                                      [](const std::optional<std::string>& e) { return e; });
  const bool registered = enabled && !error.has_value();
  return {std::move(shortcut), registered, std::move(error)};
}

ShortcutAction shortcut_action(state::App& app, std::string_view pressed, platform::ShortcutState state) {
  if (state != platform::ShortcutState::pressed) return ShortcutAction::none;
  const auto [magic, enabled] = magic_shortcut_setting(app);
  if (enabled) {
    const Parsed magic_parsed = core::parse_hotkey(magic);
    const Parsed pressed_parsed = core::parse_hotkey(pressed);
    if (magic_parsed && pressed_parsed && *magic_parsed == *pressed_parsed) return ShortcutAction::start_magic;
  }
  return ShortcutAction::toggle_panel;
}

void on_global_shortcut(state::App& app, std::string_view pressed, platform::ShortcutState state) {
  if (state == platform::ShortcutState::pressed && press_undo_key(app, pressed)) return;
  switch (shortcut_action(app, pressed, state)) {
    case ShortcutAction::toggle_panel:
      (void)windows::set_optimizer_window_visibility(app, windows::PanelVisibility::toggle);
      return;
    case ShortcutAction::start_magic: {
      AppMagicServices services(app);
      magic::trigger_magic_optimize(services);
      return;
    }
    case ShortcutAction::none:
      return;
  }
}

}  // namespace pemo::shell
