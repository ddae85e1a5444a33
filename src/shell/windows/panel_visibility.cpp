#include "shell/windows/panel_visibility.hpp"

#include "audio/audio_command.hpp"
#include "companion/pet_transitions.hpp"
#include "ipc/events.hpp"
#include "perch/perch_operations.hpp"
#include "shell/windows/pet_window_helpers.hpp"

namespace pemo::shell::windows {

namespace {

void hold_companion_for_panel(state::App& app) {
  app.state.companion_controller.write_or_skip([&](companion::CompanionController& c) {
    companion::hold_for_panel(c, app.clock);
    companion::sync_pet_focus_state(c, app.clock);
  });
}

// Shows the placed panel and gives it the focus.
Placed<void> raise_panel(state::App& app) {
  if (auto shown = app.host.show("optimizer"); !shown) return std::unexpected(shown.error());
  if (auto focused = app.host.set_focus("optimizer"); !focused) return std::unexpected(focused.error());
  app.state.optimizer_focused.store(true);
  return {};
}

Placed<PopupPlacement> raise_visible_panel(state::App& app) {
  (void)app.host.unminimise("optimizer");
  auto placed = fit_optimizer_window(app);
  if (!placed) return placed;
  if (auto raised = raise_panel(app); !raised) return std::unexpected(raised.error());
  return placed;
}

Placed<PopupPlacement> open_hidden_panel(state::App& app) {
  const bool clear_height = app.state.user_preferences.read_or(
      true, [](const prefs::StoredUserPreferences& p) { return p.auto_clear_on_open; });
  app.state.optimizer_bounds.write_or_skip([&](state::OptimizerWindowBounds& b) {
    b.manual_height = false;
    if (clear_height) b.panel_height = state::kMinPanelHeight;
  });
  auto placed = fit_optimizer_window(app);
  if (!placed) return placed;
  (void)app.host.unminimise("optimizer");
  if (auto raised = raise_panel(app); !raised) return std::unexpected(raised.error());
  app.state.audio_sender.send(audio::PlayCue{{audio::CueId::panel_open, 0, 0, 0}});
  ipc::event::emit(app.host, ipc::event::kOptimizerOpened, core::json::to_json(*placed));
  return placed;
}

}  // namespace

Placed<PopupPlacement> set_optimizer_window_visibility(state::App& app, PanelVisibility mode) {
  if (!app.host.has_window("optimizer")) return std::unexpected(std::string(kPanelNotFound));
  const bool visible = app.host.is_visible("optimizer").value_or(false);
  const bool show = mode == PanelVisibility::show || (mode == PanelVisibility::toggle && !visible);
  if (!show) {
    if (auto dismissed = dismiss_optimizer_and_restore_focus(app); !dismissed) {
      return std::unexpected(dismissed.error());
    }
    return hidden_placement();
  }
  remember_focus_return_target(app);
  app.state.optimizer_open.store(true);
  hold_companion_for_panel(app);
  return mode == PanelVisibility::show && visible ? raise_visible_panel(app) : open_hidden_panel(app);
}

Placed<void> dismiss_optimizer_and_restore_focus(state::App& app) {
  app.state.optimizer_open.store(false);
  app.state.optimizer_focused.store(false);
  app.state.pet_focused.store(false);
  app.state.companion_controller.write_or_skip([&](companion::CompanionController& c) {
    perch::release_panel_hold(c.perch, app.clock.monotonic_ns());
    companion::sync_sensor_peeking(c, app.clock);
    companion::queue_activity_tick(c, app.clock);
  });
  if (app.host.has_window("optimizer")) {
    if (auto hidden = app.host.hide("optimizer"); !hidden) return std::unexpected(hidden.error());
    ipc::event::emit_bool(app.host, ipc::event::kOptimizerManualHeight, false);
  }
  const auto pid = app.state.focus_return_pid.read_or(std::optional<std::uint32_t>{}, [](const auto& p) { return p; });
  if (pid) sensing::refocus_remembered_window(app.desktop, app.state.last_external_foreground, *pid);
  return {};
}

std::optional<PopupPlacement> toggle_optimizer_window_from_pet(state::App& app) {
  if (is_pet_click_suppressed(app.state, app.clock.monotonic_ns())) return std::nullopt;
  if (!try_pass_cooldown(app.state.panel_toggle_cooldown, app.clock.monotonic_ns())) return std::nullopt;
  auto placed = set_optimizer_window_visibility(app, PanelVisibility::show);
  if (!placed) return std::nullopt;
  return *placed;
}

void remember_focus_return_target(state::App& app) {
  auto pid = sensing::remember_foreground_window(app.desktop, app.state.last_external_foreground);
  if (!pid) {
    pid = app.state.companion_controller.read_or(
        std::optional<std::uint32_t>{}, [](const companion::CompanionController& c) { return c.last_external_pid; });
  }
  if (!pid) return;
  app.state.focus_return_pid.write_or_skip([&](auto& p) { p = pid; });
}

bool is_optimizer_window_visible(state::App& app) {
  return app.host.has_window("optimizer") && app.host.is_visible("optimizer").value_or(false);
}

bool is_optimizer_window_focused(state::App& app) {
  return app.host.has_window("optimizer") && app.host.is_focused("optimizer").value_or(false);
}

bool is_pet_window_shown(state::App& app) {
  return app.host.has_window("pet") && app.host.is_visible("pet").value_or(false) &&
         !app.host.is_minimised("pet").value_or(false);
}

}  // namespace pemo::shell::windows
