// Commands over the update settings: the settings view and the release channel.
#include "shell/commands/bodies.hpp"

#include "core/unicode.hpp"
#include "shell/app_services.hpp"
#include "updater/updater_settings.hpp"

namespace pemo::shell::commands {

namespace {

struct ChannelArgs {
  std::string channel;
};
struct UrlArgs {
  std::string url;
};

const core::json::RecordFields<ChannelArgs>& describe(std::type_identity<ChannelArgs>) {
  static const core::json::RecordFields<ChannelArgs> fields{"ChannelArgs",
                                                            {core::json::field("channel", &ChannelArgs::channel)}};
  return fields;
}

const core::json::RecordFields<UrlArgs>& describe(std::type_identity<UrlArgs>) {
  static const core::json::RecordFields<UrlArgs> fields{"UrlArgs", {core::json::field("url", &UrlArgs::url)}};
  return fields;
}

bool is_https(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    const char c = url[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kScheme[i]) return false;
  }
  return true;
}

// Only a release page over https is opened, as the user wrote it (spaces around it dropped).
ipc::Result<ipc::Done> open_external_update_url(state::App& app, std::string_view url) {
  const std::string_view trimmed = core::unicode::trim(url);
  if (!is_https(trimmed)) return std::unexpected(std::string("仅支持打开 HTTPS 发布页链接"));
  if (auto opened = app.host.open_url(trimmed); !opened)
    return std::unexpected("唤起默认浏览器失败: " + opened.error());
  return ipc::kDone;
}

}  // namespace

void attach_update_settings_bodies(ipc::Dispatcher& d, state::App& app) {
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
  d.attach<UrlArgs>("open_external_update_url",
                    [&app](const UrlArgs& args) { return open_external_update_url(app, args.url); });
}

}  // namespace pemo::shell::commands
