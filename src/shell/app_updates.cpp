#include "shell/app_updates.hpp"

#include "ipc/events.hpp"
#include "updater/install_location.hpp"

namespace pemo::shell {

updater::UpdateCheckResult check_for_update(state::App& app, std::optional<bool> silent) {
  const auto settings = updater::copy_update_fields(app.state.user_preferences, app.clock);
  auto result = updater::run_update_check(settings, {app.releases, app.clock, app.runtime.stop_token(), {}});
  if (result.update) app.state.update_offers.remember(*result.update);
  if (updater::should_announce(result, silent)) {
    ipc::event::emit(app.host, ipc::event::kUpdateAvailable, core::json::to_json(result));
  }
  return result;
}

void spawn_delayed_startup_update_check(state::App& app) {
  app.runtime.call_after(kStartupUpdateCheckDelayMs,
                         [&app] { app.runtime.spawn([&app] { (void)check_for_update(app, true); }); });
}

updater::UpdateInstallResult install_update(state::App& app, const updater::AppUpdateInfo& offer) {
  const auto local = app.host.local_data_dir();
  const updater::InstallEnvironment env{
      .access = app.releases,
      .clock = app.clock,
      .stop = app.runtime.stop_token(),
      .offers = app.state.update_offers,
      .launcher = app.launcher,
      .local_data_dir = local ? std::optional(*local) : std::nullopt,
      .bundle = updater::app_bundle_location(),
      .progress =
          [&app](const updater::UpdateProgress& p) {
            ipc::event::emit(app.host, ipc::event::kUpdateProgress, core::json::to_json(p));
          },
      .exit_after_launch =
          [&app] { app.runtime.call_after(updater::kExitAfterLaunchMs, [&app] { state::exit_application(app, 0); }); },
      .limits = {},
  };
  return updater::download_and_install_update(offer, env);
}

}  // namespace pemo::shell
