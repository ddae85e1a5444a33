#include "shell/windows/pet_overlay_guard.hpp"

#include <cstdint>

#include "sensing/desktop_queries.hpp"
#include "shell/windows/native_window_style.hpp"
#include "shell/windows/panel_placement.hpp"
#include "shell/windows/panel_visibility.hpp"

namespace pemo::shell::windows {

namespace {

// The flag is set even when the hide fails: the next pass without a full-screen window then tries
// to show the pet again rather than leave it hidden for good.
void hide_pet_for_full_screen(state::App& app) {
  const auto visible = app.host.is_visible("pet");
  if (!visible || !*visible) return;
  (void)app.host.hide("pet");
  app.state.pet_hidden_for_fullscreen.store(true);
}

void show_pet_after_full_screen(state::App& app) {
  if (!app.state.pet_hidden_for_fullscreen.exchange(false)) return;
  (void)app.host.show("pet");
  (void)apply_native_window_style(app, "pet", true);
}

bool own_window_in_front(const platform::Desktop& desktop, std::uint32_t own_pid) {
  const auto front = desktop.foreground_window();
  return front && front->pid != 0 && front->pid == own_pid;
}

}  // namespace

bool guard_pet_overlay(state::App& app) {
  const std::uint32_t own_pid = app.desktop.own_pid();
  const bool full_screen = sensing::is_foreground_fullscreen(app.desktop, own_pid);
  if (app.host.has_window("pet")) {
    if (full_screen) {
      hide_pet_for_full_screen(app);
    } else {
      show_pet_after_full_screen(app);
    }
  }
  const bool optimizer_visible = is_optimizer_window_visible(app);
  const bool optimizer_focused = is_optimizer_window_focused(app);
  const bool own_front = own_window_in_front(app.desktop, own_pid);
  const bool pet_shown = is_pet_window_shown(app);
  refresh_pet_monitor_geometry(app);
  app.state.optimizer_visible.store(optimizer_visible);
  app.state.optimizer_focused.store(optimizer_focused);
  app.state.pet_shown.store(pet_shown);
  return own_front || optimizer_visible || optimizer_focused || !pet_shown;
}

}  // namespace pemo::shell::windows
