#include "shell/setup.hpp"

#include "audio/audio_command.hpp"
#include "companion/pet_transitions.hpp"
#include "companion_store/companion_config.hpp"
#include "ipc/events.hpp"
#include "prefs/preferences_loader.hpp"
#include "sensing/raw_input_counters.hpp"
#include "shell/audio_link.hpp"
#include "shell/companion_loop_task.hpp"
#include "shell/global_shortcuts.hpp"
#include "shell/pet_frame_pump.hpp"
#include "shell/stale_temp_files.hpp"
#include "shell/startup.hpp"
#include "shell/state/optimizer_bounds.hpp"
#include "shell/tray_menu.hpp"
#include "shell/windows/native_window_style.hpp"
#include "shell/windows/panel_placement.hpp"
#include "shell/windows/panel_visibility.hpp"

namespace pemo::shell {

namespace {

// Loads the preferences, tells the audio thread and the perch, and puts the record in force.
void load_preferences_into_state(state::App& app, const std::filesystem::path& folder) {
  auto loaded = prefs::load_user_preferences(folder, app.vault, app.clock);
  send_audio_settings(app, loaded.preferences.audio);
  app.state.companion_controller.write_or_skip([&](companion::CompanionController& c) {
    companion::take_perch_preferences(c, loaded.preferences.auto_perch_enabled, loaded.preferences.preferred_rim_ratios,
                                      app.clock);
  });
  if (loaded.exists_on_disk) app.state.prefs_on_disk.store(true, std::memory_order_relaxed);
  app.state.user_preferences.write_or_skip([&](prefs::StoredUserPreferences& p) { p = std::move(loaded.preferences); });
}

// The controller, the audio thread and (later) the tray start from the same switch.
void apply_companion_switch(state::App& app, bool on) {
  // Nothing has been sensed yet, so there is nothing to reset: the controller only takes the flag.
  app.state.companion_controller.write_or_skip([on](companion::CompanionController& c) { c.companion_enabled = on; });
  app.state.audio_sender.send(audio::SetCompanionActive{on});
}

bool onboarding_pending(state::App& app) {
  return app.state.user_preferences.read_or(false, [](const prefs::StoredUserPreferences& p) {
    return p.onboarding.status == prefs::OnboardingStatus::pending;
  });
}

// First run: the panel opens shortly after start and the pages are told to show the onboarding,
// unless the login started the program. Decided once, now.
void schedule_onboarding(state::App& app) {
  if (app.started_by_login || !onboarding_pending(app)) return;
  app.runtime.call_after(kOnboardingDelayMs, [&app] {
    app.host.post_to_main([&app] {
      (void)windows::set_optimizer_window_visibility(app, windows::PanelVisibility::show);
      ipc::event::emit_null(app.host, ipc::event::kOpenOnboarding);
    });
  });
}

// A browser builds its accessibility tree only when it starts with the desktop's accessibility on:
// switched on now, the applications started after the program can be perched on.
void wake_desktop_accessibility_for_perch(state::App& app) {
  const bool auto_perch = app.state.user_preferences.read_or(
      true, [](const prefs::StoredUserPreferences& p) { return p.auto_perch_enabled; });
  if (auto_perch) app.focus_probe.wake_desktop_accessibility();
}

}  // namespace

void setup_app(state::App& app) {
  // From here on a keystroke reading may start the raw-input watcher itself.
  app.raw_input.counters().setup_started.store(true);
  app.desktop.start_raw_input(app.raw_input);
  // A folder that cannot be resolved skips the start-up files, as if none existed; the companion
  // then counts as on everywhere.
  const auto folder = app.host.app_data_dir();
  if (folder) {
    const auto local = app.host.local_data_dir();
    remove_stale_temp_files_at_start(*folder, local ? std::optional(*local) : std::nullopt, app.clock.wall_ms());
  }
  const bool companion_on = folder ? companion_store::read_companion_enabled_flag(*folder) : true;
  apply_companion_switch(app, companion_on);
  if (folder) {
    load_preferences_into_state(app, *folder);
    state::load_optimizer_bounds(app, *folder);
  }
  wake_desktop_accessibility_for_perch(app);
  // The pet is a tool window that never takes the focus from its first show on: waiting for a
  // focus it never gets would leave it a normal window to the window manager.
  (void)windows::apply_native_window_style(app, "pet", true);
  windows::dock_optimizer_beside_pet(app, false);
  register_startup_shortcuts(app);
  const bool autostart_on = app.host.autostart_enabled().value_or(false);
  if (auto tray = build_tray_icon_and_menu(app, autostart_on, companion_on); !tray) {
    fail_startup(kStartupFailureMessage, tray.error());
  }
  schedule_onboarding(app);
  if (auto shared = companion_activity_shared(app)) {
    run_pet_frame_pump(app, shared);
    if (app.companion_loop) spawn_companion_activity_loop(app, shared);
  }
}

}  // namespace pemo::shell
