#include "updater/updater_settings.hpp"

#include "core/unicode.hpp"
#include "prefs/install_client_id.hpp"
#include "prefs/normalise.hpp"
#include "prefs/preferences_writer.hpp"
#include "updater/app_update_info.hpp"
#include "updater/digests.hpp"
#include "updater/install_location.hpp"
#include "updater/update_hosting.hpp"
#include "updater/updater_texts.hpp"

namespace pemo::updater {

namespace json = core::json;

const json::RecordFields<UpdaterSettings>& describe(std::type_identity<UpdaterSettings>) {
  using R = UpdaterSettings;
  static const json::RecordFields<R> fields{
      "UpdaterSettings",
      {json::field("currentVersion", &R::current_version), json::field("channel", &R::channel),
       json::field("customUpdateEndpoint", &R::custom_update_endpoint),
       json::field("installClientId", &R::install_client_id), json::field("rolloutBucket", &R::rollout_bucket),
       json::field("primaryEndpoint", &R::primary_endpoint), json::field("fallbackEndpoint", &R::fallback_endpoint),
       json::field("canWriteAppBundle", &R::can_write_app_bundle)}};
  return fields;
}

std::uint8_t rollout_bucket(std::string_view install_client_id) {
  const auto digest = sha256_digest(core::unicode::trim(install_client_id));
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) prefix = (prefix << 8U) | digest[i];
  return static_cast<std::uint8_t>(prefix % 100U);
}

SettingsEnvironment running_program_environment(const ReleaseAccess& access) {
  return {access.hosting, access.env, app_bundle_location()};
}

UpdaterSettings updater_settings_for(ReleaseChannel channel, std::string custom_update_endpoint,
                                     std::string install_client_id, const SettingsEnvironment& where) {
  auto [primary, fallback] = primary_and_fallback_endpoint(where.hosting, channel, custom_update_endpoint, where.env);
  UpdaterSettings out;
  out.current_version = std::string(kCurrentVersion);
  out.channel = channel;
  out.rollout_bucket = rollout_bucket(install_client_id);
  out.custom_update_endpoint = std::move(custom_update_endpoint);
  out.install_client_id = std::move(install_client_id);
  out.primary_endpoint = std::move(primary);
  out.fallback_endpoint = std::move(fallback);
  out.can_write_app_bundle = can_write_install_location(where.bundle);
  return out;
}

CheckSettings copy_update_fields(core::Guarded<prefs::StoredUserPreferences>& preferences, const core::Clock& clock) {
  auto fields = preferences.read_or(std::optional<CheckSettings>{}, [](const prefs::StoredUserPreferences& p) {
    return std::optional<CheckSettings>{
        CheckSettings{p.release_channel, p.custom_update_endpoint, p.install_client_id}};
  });
  if (!fields) fields = CheckSettings{ReleaseChannel::stable, "", prefs::generate_install_client_id(clock)};
  return std::move(*fields);
}

UpdaterSettings build_app_update_config(prefs::PreferencesContext& ctx, const SettingsEnvironment& where) {
  auto fields = copy_update_fields(ctx.preferences, ctx.clock);
  return updater_settings_for(fields.channel, std::move(fields.custom_update_endpoint),
                              std::move(fields.install_client_id), where);
}

std::expected<UpdaterSettings, std::string> get_app_update_config(prefs::PreferencesContext& ctx,
                                                                  const SettingsEnvironment& where) {
  return build_app_update_config(ctx, where);
}

std::expected<UpdaterSettings, std::string> set_release_channel(prefs::PreferencesContext& ctx,
                                                                const prefs::DataDir& data_dir,
                                                                std::string_view channel,
                                                                const SettingsEnvironment& where) {
  const auto parsed = prefs::parse_release_channel(channel);
  if (!parsed) return std::unexpected(std::string(texts::kInvalidChannelPrefix) + std::string(channel));
  if (!data_dir) return std::unexpected(data_dir.error());
  auto copy = ctx.preferences.with_or_reject([](prefs::StoredUserPreferences& p) { return p; });
  if (!copy) return std::unexpected(std::move(copy.error()));
  copy->release_channel = *parsed;
  const auto written = prefs::write_user_preferences(*data_dir, std::move(*copy), ctx.vault, ctx.clock);
  if (!written) return std::unexpected(written.error());
  ctx.prefs_on_disk.store(true);
  prefs::store_preferences(ctx, *written);
  prefs::broadcast_preferences(ctx, *written);
  return build_app_update_config(ctx, where);
}

}  // namespace pemo::updater
