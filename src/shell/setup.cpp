#include "shell/setup.hpp"

#include "companion/pet_transitions.hpp"
#include "prefs/preferences_loader.hpp"
#include "sensing/raw_input_counters.hpp"
#include "shell/audio_link.hpp"
#include "shell/optimizer_bounds.hpp"
#include "shell/panel_placement.hpp"
#include "shell/stale_temp_files.hpp"

namespace pemo::shell {

namespace {

// Loads the preferences, tells the audio thread and the perch, and puts the record in force.
void load_preferences_into_state(App& app, const std::filesystem::path& folder) {
  auto loaded = prefs::load_user_preferences(folder, app.vault, app.clock);
  send_audio_settings(app, loaded.preferences.audio);
  app.state.companion_controller.write_or_skip([&](companion::CompanionController& c) {
    companion::take_perch_preferences(c, loaded.preferences.auto_perch_enabled, loaded.preferences.preferred_rim_ratios,
                                      app.clock);
  });
  if (loaded.exists_on_disk) app.state.prefs_on_disk.store(true, std::memory_order_relaxed);
  app.state.user_preferences.write_or_skip([&](prefs::StoredUserPreferences& p) { p = std::move(loaded.preferences); });
}

}  // namespace

void setup_app(App& app) {
  // From here on a keystroke reading may start the raw-input watcher itself.
  sensing::process_raw_input_counters().setup_started.store(true);
  app.desktop.start_raw_input();
  // A folder that cannot be resolved skips the start-up files, as if none existed.
  if (const auto folder = app.host.app_data_dir()) {
    remove_stale_temp_files(*folder, app.clock.wall_ms());
    load_preferences_into_state(app, *folder);
    load_optimizer_bounds(app, *folder);
  }
  dock_optimizer_beside_pet(app, false);
}

}  // namespace pemo::shell
