// Commands over the two global shortcuts and the UI language of the back end's own texts.
#include "shell/commands/bodies.hpp"

#include "core/unicode.hpp"
#include "prefs/preferences_writer.hpp"
#include "shell/app_magic.hpp"
#include "shell/app_services.hpp"
#include "shell/global_shortcuts.hpp"
#include "shell/tray_menu.hpp"

namespace pemo::shell::commands {

namespace {

struct ShortcutArgs {
  std::string shortcut;
};
struct LocaleArgs {
  std::string locale;
};

const core::json::RecordFields<ShortcutArgs>& describe(std::type_identity<ShortcutArgs>) {
  static const core::json::RecordFields<ShortcutArgs> fields{"ShortcutArgs",
                                                             {core::json::field("shortcut", &ShortcutArgs::shortcut)}};
  return fields;
}
const core::json::RecordFields<LocaleArgs>& describe(std::type_identity<LocaleArgs>) {
  static const core::json::RecordFields<LocaleArgs> fields{"LocaleArgs",
                                                           {core::json::field("locale", &LocaleArgs::locale)}};
  return fields;
}

std::string panel_text_in_force(state::App& app) {
  return app.state.panel_shortcut.read_or(std::string(state::kDefaultPanelShortcut),
                                          [](const std::string& t) { return t; });
}

// A refused panel text puts the previous one back (unless it is the same text) and answers the
// first refusal.
ipc::Result<ShortcutStatus> update_global_shortcut(state::App& app, std::string_view text) {
  const std::string previous = panel_text_in_force(app);
  auto result = apply_global_shortcut(app, text);
  if (result) return result;
  if (core::unicode::trim(previous) != core::unicode::trim(text)) (void)apply_global_shortcut(app, previous);
  return result;
}

// Saves an accepted in-place text. When the save fails the shortcut stays accepted in memory, so
// the handler takes the newly registered combination for the in-place optimizer's; the file and
// the pages keep the old text.
void keep_magic_shortcut(state::App& app, const std::string& accepted, prefs::StoredUserPreferences copy) {
  auto ctx = preferences_context(app);
  copy.magic_optimize.shortcut = accepted;
  const auto folder = app.host.app_data_dir();
  auto written = folder ? prefs::write_user_preferences(*folder, std::move(copy), app.vault, app.clock)
                        : std::expected<prefs::StoredUserPreferences, std::string>(std::unexpected(folder.error()));
  if (!written) {
    app.state.user_preferences.write_or_skip(
        [&](prefs::StoredUserPreferences& p) { p.magic_optimize.shortcut = accepted; });
    return;
  }
  app.state.prefs_on_disk.store(true);
  prefs::store_preferences(ctx, *written);
  prefs::broadcast_preferences(ctx, *written);
}

// A refused in-place text always registers the previous one again and saves nothing.
ipc::Result<ShortcutStatus> update_magic_shortcut(state::App& app, std::string_view text) {
  const std::string panel = panel_text_in_force(app);
  const auto [previous, enabled] = magic_shortcut_setting(app);
  auto result = register_global_shortcuts(app, panel, text, enabled).magic;
  if (!result) {
    (void)register_global_shortcuts(app, panel, previous, enabled);
    return result;
  }
  auto in_force = app.state.user_preferences.with_or_reject([](prefs::StoredUserPreferences& p) { return p; });
  if (!in_force) return std::unexpected(std::move(in_force.error()));
  keep_magic_shortcut(app, result->shortcut, std::move(*in_force));
  publish_magic_state(app);
  return result;
}

}  // namespace

void attach_shortcut_bodies(ipc::Dispatcher& d, state::App& app) {
  d.attach("get_global_shortcut_status",
           [&app]() -> ipc::Result<ShortcutStatus> { return panel_shortcut_status(app); });
  d.attach("get_magic_shortcut_status", [&app]() -> ipc::Result<ShortcutStatus> { return magic_shortcut_status(app); });
  d.attach<ShortcutArgs>("update_global_shortcut",
                         [&app](const ShortcutArgs& args) { return update_global_shortcut(app, args.shortcut); });
  d.attach<ShortcutArgs>("update_magic_shortcut",
                         [&app](const ShortcutArgs& args) { return update_magic_shortcut(app, args.shortcut); });
  d.attach<LocaleArgs>("set_app_locale", [&app](const LocaleArgs& args) -> ipc::Result<ipc::Done> {
    set_app_locale(app, args.locale);
    return ipc::kDone;
  });
}

}  // namespace pemo::shell::commands
