// Commands over the update settings: the settings view and the release channel.
#include "shell/commands/bodies.hpp"

#include "updater/updater_settings.hpp"

namespace pemo::shell::commands {

namespace {

struct ChannelArgs {
  std::string channel;
};

const core::json::RecordFields<ChannelArgs>& describe(std::type_identity<ChannelArgs>) {
  static const core::json::RecordFields<ChannelArgs> fields{"ChannelArgs",
                                                            {core::json::field("channel", &ChannelArgs::channel)}};
  return fields;
}

}  // namespace

void attach_update_settings_bodies(ipc::Dispatcher& d, App& app) {
  d.attach("get_app_update_config", [&app]() -> ipc::Result<updater::UpdaterSettings> {
    auto ctx = preferences_context(app);
    return updater::get_app_update_config(ctx, updater::running_program_environment(app.releases));
  });
  d.attach<ChannelArgs>("set_release_channel",
                        [&app](const ChannelArgs& args) -> ipc::Result<updater::UpdaterSettings> {
                          auto ctx = preferences_context(app);
                          return updater::set_release_channel(ctx, app.host.app_data_dir(), args.channel,
                                                              updater::running_program_environment(app.releases));
                        });
}

}  // namespace pemo::shell::commands
