// The update settings as the update screen shows them (`UpdaterSettings`), the rollout bucket of
// an installation, and the bodies of the two commands that answer with them.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_record.hpp"
#include "prefs/preferences_context.hpp"
#include "prefs/user_preferences.hpp"
#include "updater/release_access.hpp"
#include "updater/update_endpoints.hpp"

namespace pemo::updater {

struct UpdaterSettings {
  std::string current_version;
  ReleaseChannel channel = ReleaseChannel::stable;
  std::string custom_update_endpoint;  // as stored
  std::string install_client_id;       // as stored
  std::uint8_t rollout_bucket = 0;     // 0..99
  std::string primary_endpoint;        // placeholders not expanded; "" when missing
  std::string fallback_endpoint;
  bool can_write_app_bundle = true;
  bool operator==(const UpdaterSettings&) const = default;
};

const core::json::RecordFields<UpdaterSettings>& describe(std::type_identity<UpdaterSettings>);

// SHA-256 of the trimmed id, its first 8 bytes big-endian, modulo 100. The update check sends
// the same bucket, so the screen shows what the next check will use.
[[nodiscard]] std::uint8_t rollout_bucket(std::string_view install_client_id);

// The three preference fields the update settings and the update check copy.
struct CheckSettings {
  ReleaseChannel channel = ReleaseChannel::stable;
  std::string custom_update_endpoint;
  std::string install_client_id;  // sent as stored; the bucket comes from its trimmed form
};
// Copies them under the preferences lock; a poisoned lock gives stable, no custom endpoint and a
// fresh install id (from `clock`) that is not kept anywhere.
[[nodiscard]] CheckSettings copy_update_fields(core::Guarded<prefs::StoredUserPreferences>& preferences,
                                               const core::Clock& clock);

// What the settings read besides the preferences: the release-hosting addresses, the environment
// (for the endpoint overrides) and where the program is installed.
struct SettingsEnvironment {
  UpdateHosting hosting;
  EnvLookup env = process_environment;
  std::optional<std::filesystem::path> bundle;  // app_bundle_location()
};
// The running program's: its hosting addresses and environment, and its own bundle.
[[nodiscard]] SettingsEnvironment running_program_environment(const ReleaseAccess& access);

[[nodiscard]] UpdaterSettings updater_settings_for(ReleaseChannel channel, std::string custom_update_endpoint,
                                                   std::string install_client_id, const SettingsEnvironment& where);
// From the fields copy_update_fields gives.
[[nodiscard]] UpdaterSettings build_app_update_config(prefs::PreferencesContext& ctx, const SettingsEnvironment& where);

// Command `get_app_update_config`; never rejects.
[[nodiscard]] std::expected<UpdaterSettings, std::string> get_app_update_config(prefs::PreferencesContext& ctx,
                                                                                const SettingsEnvironment& where);
// Command `set_release_channel`: "无效的更新通道: " + the argument as received unless it is stable
// or beta (trimmed, any letter case); then the data folder's error, the poisoned-lock text or
// the writer's error; on success the record as written is stored and broadcast, and the answer
// is the settings after the change.
[[nodiscard]] std::expected<UpdaterSettings, std::string> set_release_channel(prefs::PreferencesContext& ctx,
                                                                              const prefs::DataDir& data_dir,
                                                                              std::string_view channel,
                                                                              const SettingsEnvironment& where);

}  // namespace pemo::updater
