#include "shell/update_checks.hpp"

#include "ipc/events.hpp"

namespace pemo::shell {

updater::UpdateCheckResult check_for_update(App& app, std::optional<bool> silent) {
  const auto settings = updater::copy_update_fields(app.state.user_preferences, app.clock);
  auto result = updater::run_update_check(settings, {app.releases, app.clock, app.runtime.stop_token(), {}});
  if (result.update) app.state.update_offers.remember(*result.update);
  if (updater::should_announce(result, silent)) {
    ipc::event::emit(app.host, ipc::event::kUpdateAvailable, core::json::to_json(result));
  }
  return result;
}

void spawn_delayed_startup_update_check(App& app) {
  app.runtime.call_after(kStartupUpdateCheckDelayMs,
                         [&app] { app.runtime.spawn([&app] { (void)check_for_update(app, true); }); });
}

}  // namespace pemo::shell
