// The update commands: the check (also the setup step's silent one) and the install of an offer
// that a check of this run produced. Both run as tasks.
#include "shell/app_updates.hpp"
#include "shell/commands/bodies.hpp"

namespace pemo::shell::commands {

namespace {

namespace json = core::json;

struct CheckArgs {
  std::optional<bool> silent;
};

const json::RecordFields<CheckArgs>& describe(std::type_identity<CheckArgs>) {
  static const json::RecordFields<CheckArgs> fields{"CheckArgs", {json::field("silent", &CheckArgs::silent)}};
  return fields;
}

struct InstallArgs {
  updater::AppUpdateInfo update;
};

const json::RecordFields<InstallArgs>& describe(std::type_identity<InstallArgs>) {
  static const json::RecordFields<InstallArgs> fields{"InstallArgs", {json::field("update", &InstallArgs::update)}};
  return fields;
}

}  // namespace

void attach_update_bodies(ipc::Dispatcher& d, state::App& app) {
  d.attach<CheckArgs>("check_app_update", [&app](const CheckArgs& args) -> ipc::Result<updater::UpdateCheckResult> {
    return check_for_update(app, args.silent);
  });
  d.attach<InstallArgs>("download_and_install_update",
                        [&app](const InstallArgs& args) -> ipc::Result<updater::UpdateInstallResult> {
                          return install_update(app, args.update);
                        });
}

}  // namespace pemo::shell::commands
