// Commands over the perch: the status the settings page shows, and the auto-perch switch. No
// permission is asked of the desktop: the status always reads as trusted.
#include <optional>

#include "companion/pet_transitions.hpp"
#include "perch/perch_status.hpp"
#include "prefs/preferences_writer.hpp"
#include "shell/app_services.hpp"
#include "shell/commands/bodies.hpp"

namespace pemo::shell::commands {

namespace {

struct AutoPerchArgs {
  bool enabled = false;
};

const core::json::RecordFields<AutoPerchArgs>& describe(std::type_identity<AutoPerchArgs>) {
  static const core::json::RecordFields<AutoPerchArgs> fields{"AutoPerchArgs",
                                                              {core::json::field("enabled", &AutoPerchArgs::enabled)}};
  return fields;
}

// What the page is told when the controller's lock is poisoned: nothing perched, not trusted.
perch::PerchStatus unknown_status(bool auto_perch) { return {auto_perch, false, false, std::nullopt, std::nullopt}; }

perch::PerchStatus read_perch_settings(state::App& app) {
  return app.state.companion_controller.read_or(unknown_status(true), [](const companion::CompanionController& c) {
    return perch::build_perch_status(c.perch, true);
  });
}

perch::PerchStatus set_auto_perch_enabled(state::App& app, bool enabled) {
  perch::PerchStatus status = unknown_status(enabled);
  app.state.companion_controller.write_or_skip(
      [&](companion::CompanionController& c) { status = companion::switch_auto_perch(c, enabled, app.clock); });
  auto ctx = preferences_context(app);
  prefs::save_changed_preferences_in_background(
      ctx, app.host.app_data_dir(), [enabled](prefs::StoredUserPreferences& p) { p.auto_perch_enabled = enabled; },
      app.runtime);
  return status;
}

}  // namespace

void attach_perch_bodies(ipc::Dispatcher& d, state::App& app) {
  d.attach("get_perch_settings", [&app] { return ipc::Result<perch::PerchStatus>(read_perch_settings(app)); });
  d.attach("request_accessibility_permission",
           [&app] { return ipc::Result<perch::PerchStatus>(read_perch_settings(app)); });
  d.attach<AutoPerchArgs>("set_auto_perch_enabled", [&app](const AutoPerchArgs& a) {
    return ipc::Result<perch::PerchStatus>(set_auto_perch_enabled(app, a.enabled));
  });
}

}  // namespace pemo::shell::commands
