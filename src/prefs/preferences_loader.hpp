// Turns whatever lies in the application-data folder into a usable preferences record: missing
// or damaged files give defaults (a damaged or oversized one is first set aside), old files are
// migrated, backed up once and rewritten, keys found in a profile move into the vault, and the
// vault's keys are put back into the record the pages see. Never fails.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/clock.hpp"
#include "prefs/user_preferences.hpp"
#include "secrets/credential_store.hpp"

namespace pemo::prefs {

inline constexpr std::string_view kLegacyBackupFileName = "user_preferences.v1.bak";
inline constexpr std::string_view kDamagedBackupFileName = "user_preferences.corrupt.bak";

struct LoadedPreferences {
  StoredUserPreferences preferences;
  // The file was read and accepted as a record (whether or not it was rewritten).
  bool exists_on_disk = false;
};

[[nodiscard]] LoadedPreferences load_user_preferences(const std::filesystem::path& folder,
                                                      const secrets::CredentialStore& vault, const core::Clock& clock);

}  // namespace pemo::prefs
