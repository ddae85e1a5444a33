#include "shell/tray_menu.hpp"

#include <functional>
#include <vector>

#include "ipc/events.hpp"
#include "shell/companion_menu.hpp"
#include "shell/companion_switch.hpp"
#include "shell/menu_texts.hpp"
#include "shell/windows/panel_placement.hpp"
#include "shell/windows/panel_visibility.hpp"

namespace pemo::shell {

namespace {

using platform::MenuItem;
using platform::MenuItemKind;

MenuItem item(std::string_view id, std::string_view text) { return menu_entry(MenuItemKind::item, id, text); }

bool english_ui(const state::App& app) { return app.state.english_ui.load(std::memory_order_relaxed); }

bool tray_built(state::App& app) {
  return app.state.tray_menu.read_or(false,
                                     [](const std::optional<state::TrayMenuHandles>& h) { return h.has_value(); });
}

// Menu changes run on the main thread; from another thread they are posted, in order, never awaited.
void on_main_in_order(state::App& app, std::function<void()> change) {
  if (app.host.on_main_thread()) {
    change();
  } else {
    app.host.post_to_main(std::move(change));
  }
}

companion_store::CompanionSelection selection_on_disk(state::App& app) {
  const auto folder = app.host.app_data_dir();
  return folder ? companion_store::read_companion_selection(*folder) : companion_store::default_companion_selection();
}

std::vector<MenuItem> tray_entries(state::App& app, bool autostart_on, bool companion_on) {
  const auto selection = selection_on_disk(app);
  const bool muted = companion_store::is_muted(selection, now_unix_ms(app));
  return {item(menu_id::kToggleOpt, toggle_opt_tray_text(false)),
          item(menu_id::kToggleCompanion, toggle_companion_text(companion_on, false)),
          persona_submenu(selection, false),
          tempo_submenu(selection, muted, false),
          item(menu_id::kCompanionSettings, menu_text::kTraySettings.zh),
          item(menu_id::kToggleAutostart, autostart_text(autostart_on, false)),
          item(menu_id::kResetPosition, menu_text::kResetPosition.zh),
          item(menu_id::kQuit, menu_text::kQuit.zh)};
}

state::TrayMenuHandles handles_of(const std::vector<MenuItem>& entries) {
  state::TrayMenuHandles handles;
  for (const MenuItem& sub : entries) {
    for (const MenuItem& child : sub.children) {
      if (sub.id == menu_id::kPersonaSubmenu) handles.persona_ids.push_back(child.id);
      if (sub.id == menu_id::kTempoSubmenu && child.id != menu_id::kMute && child.kind == MenuItemKind::check) {
        handles.tempo_ids.push_back(child.id);
      }
    }
  }
  return handles;
}

// False while the tray is not built (or its lock is poisoned): nothing is relabelled then.
bool copy_tray_handles(state::App& app, state::TrayMenuHandles& out) {
  auto guard = app.state.tray_menu.lock();
  if (app.state.tray_menu.poisoned() || !guard->has_value()) return false;
  out = **guard;
  return true;
}

bool autostart_on(state::App& app) { return app.host.autostart_enabled().value_or(false); }

void toggle_autostart(state::App& app) {
  const bool now_on = !autostart_on(app);
  if (!app.host.set_autostart(now_on)) return;
  if (tray_built(app)) (void)app.host.set_menu_text(menu_id::kToggleAutostart, autostart_text(now_on, english_ui(app)));
}

void toggle_companion(state::App& app) {
  const bool on = app.state.companion_controller.read_or(
      true, [](const companion::CompanionController& c) { return c.companion_enabled; });
  (void)apply_companion_enabled(app, !on);
}

// The first quit says farewell and ends the program a moment later; later ones do nothing.
void quit(state::App& app) {
  if (app.state.quit_requested.exchange(true)) return;
  ipc::event::emit_null(app.host, ipc::event::kPetFarewell);
  app.runtime.call_after(kQuitAfterFarewellMs, [&app] { state::exit_application(app, 0); });
}

void relabel_tray(state::App& app, const std::vector<std::pair<std::string, std::string>>& texts,
                  const std::vector<std::pair<std::string, bool>>& checks) {
  on_main_in_order(app, [&host = app.host, texts, checks] {
    for (const auto& [id, text] : texts) (void)host.set_menu_text(id, text);
    for (const auto& [id, checked] : checks) (void)host.set_menu_checked(id, checked);
  });
}

}  // namespace

platform::Status build_tray_icon_and_menu(state::App& app, bool autostart_on, bool companion_on) {
  platform::TrayIcon icon;
  icon.menu = tray_entries(app, autostart_on, companion_on);
  icon.tooltip = tray_tooltip();
  icon.png = app.default_window_icon;
  app.state.tray_menu.write_or_skip([&](std::optional<state::TrayMenuHandles>& h) { h = handles_of(icon.menu); });
  return app.host.set_tray(icon);
}

void refresh_tray_menu_texts(state::App& app) {
  const auto folder = app.host.app_data_dir();
  if (!folder) return;
  const auto selection = companion_store::read_companion_selection(*folder);
  const bool muted = companion_store::is_muted(selection, now_unix_ms(app));
  state::TrayMenuHandles handles;
  if (!copy_tray_handles(app, handles)) return;
  const bool english = english_ui(app);
  std::vector<std::pair<std::string, std::string>> texts{
      {std::string(menu_id::kPersonaSubmenu), std::string(menu_text::kPersonaTitle.in(english))},
      {std::string(menu_id::kTempoSubmenu), std::string(menu_text::kTempoTitle.in(english))},
      {std::string(menu_id::kMute), std::string(mute_text(muted, english))},
      {std::string(menu_id::kCompanionSettings), std::string(menu_text::kTraySettings.in(english))}};
  std::vector<std::pair<std::string, bool>> checks{{std::string(menu_id::kMute), muted}};
  for (const std::string& id : handles.persona_ids) {
    const std::string_view persona = std::string_view(id).substr(menu_id::kPersonaPrefix.size());
    texts.emplace_back(id, persona_label(persona, english));
    checks.emplace_back(id, persona == selection.active_preset_id);
  }
  for (const std::string& id : handles.tempo_ids) {
    const std::string_view tempo = std::string_view(id).substr(menu_id::kTempoPrefix.size());
    texts.emplace_back(id, tempo_label(tempo, english));
    checks.emplace_back(id, tempo == selection.tempo_mode);
  }
  relabel_tray(app, texts, checks);
}

void set_app_locale(state::App& app, std::string_view locale) {
  const bool english = locale == "en";
  app.state.english_ui.store(english, std::memory_order_relaxed);
  const bool companion_on = app.state.companion_controller.read_or(
      true, [](const companion::CompanionController& c) { return c.companion_enabled; });
  const bool autostart = autostart_on(app);
  if (tray_built(app)) {
    relabel_tray(app,
                 {{std::string(menu_id::kToggleOpt), toggle_opt_tray_text(english)},
                  {std::string(menu_id::kToggleCompanion), std::string(toggle_companion_text(companion_on, english))},
                  {std::string(menu_id::kToggleAutostart), std::string(autostart_text(autostart, english))},
                  {std::string(menu_id::kResetPosition), std::string(menu_text::kResetPosition.in(english))},
                  {std::string(menu_id::kQuit), std::string(menu_text::kQuit.in(english))}},
                 {});
  }
  refresh_tray_menu_texts(app);
}

void on_tray_menu_event(state::App& app, std::string_view id) {
  if (handle_companion_menu_item(app, id)) return;
  if (id == menu_id::kQuit) {
    quit(app);
  } else if (id == menu_id::kResetPosition) {
    windows::dock_optimizer_beside_pet(app, true);
  } else if (id == menu_id::kToggleOpt) {
    (void)windows::set_optimizer_window_visibility(app, windows::PanelVisibility::toggle);
  } else if (id == menu_id::kToggleCompanion) {
    toggle_companion(app);
  } else if (id == menu_id::kToggleAutostart) {
    toggle_autostart(app);
  }
}

void on_tray_icon_event(state::App& app, platform::TrayClick click) {
  if (click == platform::TrayClick::left_up)
    (void)windows::set_optimizer_window_visibility(app, windows::PanelVisibility::toggle);
}

}  // namespace pemo::shell
