// The update commands: the check (also the setup step's silent one) and the install of an offer
// that a check of this run produced. Both run as tasks.
#include "shell/commands/bodies.hpp"
#include "shell/update_checks.hpp"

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

}  // namespace

void attach_update_bodies(ipc::Dispatcher& d, App& app) {
  d.attach<CheckArgs>("check_app_update", [&app](const CheckArgs& args) -> ipc::Result<updater::UpdateCheckResult> {
    return check_for_update(app, args.silent);
  });
}

}  // namespace pemo::shell::commands
