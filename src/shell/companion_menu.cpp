#include "shell/companion_menu.hpp"

#include "audio/audio_command.hpp"
#include "companion/companion_personas.hpp"
#include "companion/pet_payloads.hpp"
#include "core/diagnostics.hpp"
#include "ipc/events.hpp"
#include "shell/menu_texts.hpp"
#include "shell/tray_menu.hpp"
#include "shell/windows/panel_visibility.hpp"

namespace pemo::shell {

namespace {

using platform::MenuItem;
using platform::MenuItemKind;

constexpr std::string_view kNoPetWindow = "未找到桌宠窗口";

MenuItem check_item(std::string id, std::string_view text, bool checked) {
  MenuItem entry = menu_entry(MenuItemKind::check, id, text);
  entry.checked = checked;
  return entry;
}

companion_store::SelectionChange persona_change(std::string_view persona) {
  companion_store::SelectionChange change;
  change.persona = std::string(persona);
  return change;
}

companion_store::SelectionChange tempo_change(std::string_view tempo) {
  companion_store::SelectionChange change;
  change.tempo = std::string(tempo);
  return change;
}

companion_store::SelectionChange mute_toggle(std::int64_t now_ms) {
  companion_store::SelectionChange change;
  change.toggle_mute = true;
  change.now_ms = now_ms;
  return change;
}

bool english_ui(const state::App& app) { return app.state.english_ui.load(std::memory_order_relaxed); }

// After a changed selection: the tray follows, a cue sounds, and the pages hear of the overlay
// and of the switch (in that order).
void announce_selection(state::App& app, const companion::PersonaSwitchedEvent& event) {
  refresh_tray_menu_texts(app);
  app.state.audio_sender.send(audio::PlayCue{{audio::CueId::bubble_pop, 0, 0, 0}});
  ipc::event::emit_null(app.host, ipc::event::kCompanionOverlayUpdated);
  ipc::event::emit(app.host, ipc::event::kCompanionPersonaSwitched, core::json::to_json(event));
}

// The choice is saved to the overlay; a save that fails is told on standard error, and the menu
// still answers the user: the bubble, the cue and the pages' events follow either way.
std::optional<companion_store::CompanionSelection> save_selection(const std::filesystem::path& folder,
                                                                  const companion_store::SelectionChange& change) {
  auto saved = companion_store::update_companion_selection(folder, change);
  if (saved) return std::move(*saved);
  core::diagnostic("Companion", "cannot save the menu choice to the overlay: " + saved.error().text);
  return std::nullopt;
}

void choose_persona(state::App& app, const std::filesystem::path& folder, std::string_view persona) {
  (void)save_selection(folder, persona_change(persona));
  announce_selection(app, {std::string(persona), std::nullopt, std::nullopt, persona_bubble(persona, english_ui(app))});
}

void choose_tempo(state::App& app, const std::filesystem::path& folder, std::string_view tempo) {
  (void)save_selection(folder, tempo_change(tempo));
  const std::string bubble = "✦ " + std::string(tempo_label(tempo, english_ui(app)));
  announce_selection(app, {std::nullopt, std::string(tempo), std::nullopt, bubble});
}

void toggle_mute(state::App& app, const std::filesystem::path& folder) {
  const std::int64_t now = now_unix_ms(app);
  const auto saved = save_selection(folder, mute_toggle(now));
  // Unsaved, the bubble answers the choice the user made: the opposite of what the overlay holds.
  const bool muted = saved ? companion_store::is_muted(*saved, now)
                           : !companion_store::is_muted(companion_store::read_companion_selection(folder), now);
  const auto& bubble = muted ? menu_text::kMutedBubble : menu_text::kUnmutedBubble;
  announce_selection(app, {std::nullopt, std::nullopt, muted, std::string(bubble.in(english_ui(app)))});
}

}  // namespace

MenuItem menu_entry(MenuItemKind kind, std::string_view id, std::string_view text) {
  MenuItem entry;
  entry.kind = kind;
  entry.id = id;
  entry.text = text;
  return entry;
}

MenuItem persona_submenu(const companion_store::CompanionSelection& selection, bool english) {
  MenuItem menu = menu_entry(MenuItemKind::submenu, menu_id::kPersonaSubmenu, menu_text::kPersonaTitle.in(english));
  for (const auto& p : companion::kPersonaPresets) {
    menu.children.push_back(check_item(std::string(menu_id::kPersonaPrefix) + std::string(p.id),
                                       english ? p.label_en : p.label_zh, p.id == selection.active_preset_id));
  }
  return menu;
}

MenuItem tempo_submenu(const companion_store::CompanionSelection& selection, bool muted, bool english) {
  MenuItem menu = menu_entry(MenuItemKind::submenu, menu_id::kTempoSubmenu, menu_text::kTempoTitle.in(english));
  for (const auto& t : kTempoModes) {
    menu.children.push_back(check_item(std::string(menu_id::kTempoPrefix) + std::string(t.id), t.label.in(english),
                                       t.id == selection.tempo_mode));
  }
  menu.children.push_back(menu_entry(MenuItemKind::separator, {}, {}));
  menu.children.push_back(check_item(std::string(menu_id::kMute), mute_text(muted, english), muted));
  return menu;
}

std::int64_t now_unix_ms(const state::App& app) { return static_cast<std::int64_t>(app.clock.wall_ms()); }

std::expected<void, std::string> show_pet_quick_menu(state::App& app) {
  if (!app.host.has_window("pet")) return std::unexpected(std::string(kNoPetWindow));
  const auto folder = app.host.app_data_dir();
  if (!folder) return std::unexpected(folder.error());
  const auto selection = companion_store::read_companion_selection(*folder);
  const bool muted = companion_store::is_muted(selection, now_unix_ms(app));
  const bool english = english_ui(app);
  const std::vector<MenuItem> menu{
      persona_submenu(selection, english), tempo_submenu(selection, muted, english),
      menu_entry(MenuItemKind::item, menu_id::kCompanionSettings, menu_text::kQuickSettings.in(english)),
      menu_entry(MenuItemKind::item, menu_id::kToggleOpt, menu_text::kQuickToggleOpt.in(english))};
  return app.host.popup_menu("pet", menu);
}

bool handle_companion_menu_item(state::App& app, std::string_view id) {
  if (id == menu_id::kCompanionSettings) {
    (void)windows::set_optimizer_window_visibility(app, windows::PanelVisibility::show);
    ipc::event::emit_null(app.host, ipc::event::kOpenCompanionSettings);
    return true;
  }
  const auto folder = app.host.app_data_dir();
  if (!folder) return false;
  if (id.starts_with(menu_id::kPersonaPrefix)) {
    choose_persona(app, *folder, id.substr(menu_id::kPersonaPrefix.size()));
    return true;
  }
  if (id == menu_id::kMute) {
    toggle_mute(app, *folder);
    return true;
  }
  if (id.starts_with(menu_id::kTempoPrefix)) {
    choose_tempo(app, *folder, id.substr(menu_id::kTempoPrefix.size()));
    return true;
  }
  return false;
}

}  // namespace pemo::shell
