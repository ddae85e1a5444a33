// The update settings as the update screen shows them (`UpdaterSettings`), the rollout bucket of
// an installation, and the bodies of the two commands that answer with them.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "core/guarded.hpp"
#include "core/json_read.hpp"
#include "core/json_write.hpp"
#include "prefs/user_preferences.hpp"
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

void write_updater_settings(core::json::Writer& w, const UpdaterSettings& v);
[[nodiscard]] std::string serialize_updater_settings(const UpdaterSettings& v);
[[nodiscard]] core::json::Read<UpdaterSettings> read_updater_settings(const core::json::Value& v);

// SHA-256 of the trimmed id, its first 8 bytes big-endian, modulo 100. The update check sends
// the same bucket, so the screen shows what the next check will use.
[[nodiscard]] std::uint8_t rollout_bucket(std::string_view install_client_id);

// Everything the settings are computed from, apart from the preferences record itself.
struct UpdaterSettingsSources {
  core::Guarded<prefs::StoredUserPreferences>& preferences;  // the record in force
  const core::Clock& clock;  // feeds the stand-in install id when the preferences lock is poisoned
  EnvLookup env;
  std::optional<std::filesystem::path> bundle;  // app_bundle_location()
};

[[nodiscard]] UpdaterSettings updater_settings_for(ReleaseChannel channel, std::string custom_update_endpoint,
                                                   std::string install_client_id, const EnvLookup& env,
                                                   const std::optional<std::filesystem::path>& bundle);
// Copies the three fields under the lock; a poisoned lock gives stable, no custom endpoint and a
// fresh install id that is not kept anywhere.
[[nodiscard]] UpdaterSettings build_app_update_config(const UpdaterSettingsSources& sources);

// One change of the record in force, carried out as every preference command does it: resolve
// the data folder, copy the record under its lock (rejecting on a poisoned lock), change the
// copy, write it, then mark the file present, store and broadcast the record as written.
// Gives that record or the rejection text. Supplied by the command layer.
using PreferenceChange = std::function<void(prefs::StoredUserPreferences&)>;
using ApplyPreferenceChange =
    std::function<std::expected<prefs::StoredUserPreferences, std::string>(const PreferenceChange&)>;

// Command `get_app_update_config`; never rejects.
[[nodiscard]] std::expected<UpdaterSettings, std::string> get_app_update_config(const UpdaterSettingsSources& sources);
// Command `set_release_channel`: "无效的更新通道: " + the argument as received for a word other
// than stable or beta (trimmed, any letter case); otherwise the rejection of `apply`, or the
// settings after the change.
[[nodiscard]] std::expected<UpdaterSettings, std::string> set_release_channel(std::string_view channel,
                                                                              const ApplyPreferenceChange& apply,
                                                                              const UpdaterSettingsSources& sources);

}  // namespace pemo::updater
