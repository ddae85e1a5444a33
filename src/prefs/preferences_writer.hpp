// The one road by which user_preferences.json is written: normalised, the API keys handed to the
// credential vault and blanked in the file, capped in size, written through a fresh temporary
// file that is flushed and renamed over the old one (a newer release's file is kept aside first).
// Also the background saves.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "core/runtime.hpp"
#include "prefs/preferences_context.hpp"
#include "prefs/user_preferences.hpp"
#include "secrets/credential_store.hpp"

namespace pemo::prefs {

inline constexpr std::string_view kPreferencesFileName = "user_preferences.json";
inline constexpr std::size_t kMaxPreferencesFileBytes = 262'144;
inline constexpr std::string_view kPreferencesTooLarge = "user_preferences.json exceeds 256 KB safety limit";

// ".pemo-prefs-{pid}-{counter}.tmp"
[[nodiscard]] std::string preferences_temp_name(std::uint64_t counter);

// "user_preferences.v{version}.bak": where the file of a newer release (its schemaVersion above
// this one's) is kept before this release first saves over it.
[[nodiscard]] std::string newer_settings_backup_name(std::uint64_t version);

// Saves into `folder` are refused for the rest of this run with `reason`: its settings file is
// there but could be neither read nor set aside, so a save would overwrite what it holds. True
// the first time for that folder.
bool refuse_preferences_saves(const std::filesystem::path& folder, std::string reason);

// The normalised record with its keys in place, or the failure text (the refusal's, the vault's,
// the size limit's, a newer release's file that could not be kept, or the system's). On failure
// the old file is untouched.
[[nodiscard]] std::expected<StoredUserPreferences, std::string> write_user_preferences(
    const std::filesystem::path& folder, StoredUserPreferences prefs, const secrets::CredentialStore& vault,
    const core::Clock& clock);

// Writes and drops the outcome; no event, no shared state.
void save_user_preferences_in_background(const std::filesystem::path& folder, StoredUserPreferences prefs,
                                         const secrets::CredentialStore& vault, const core::Clock& clock);

// Changes the record in force and saves a copy on the runtime's blocking pool. A poisoned lock or
// an unresolved folder drops the save; its outcome is not reported.
void save_changed_preferences_in_background(PreferencesContext& ctx, const DataDir& data_dir,
                                            const std::function<void(StoredUserPreferences&)>& change,
                                            core::Runtime& runtime);
// Stores new per-application rim ratios in the record in force and saves a copy in the background.
void schedule_preferences_save(PreferencesContext& ctx, const DataDir& data_dir, RimRatioMap ratios,
                               core::Runtime& runtime);

}  // namespace pemo::prefs
