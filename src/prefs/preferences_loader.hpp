// Turns whatever lies in the application-data folder into a usable preferences record: missing
// or damaged files give defaults (a damaged, oversized or unreadable one is first set aside, with
// one line on standard error saying where it went), old files are migrated, backed up once and
// rewritten, keys found in a profile move into the vault, and the vault's keys are put back into
// the record the pages see. Never fails. A file that is there but can be neither read nor moved
// is left as it is and saves are refused for the rest of the run: it is never overwritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "prefs/user_preferences.hpp"
#include "secrets/credential_store.hpp"

namespace pemo::prefs {

inline constexpr std::string_view kLegacyBackupFileName = "user_preferences.v1.bak";
inline constexpr std::string_view kDamagedBackupFileName = "user_preferences.corrupt.bak";
// Where a settings file that cannot be read is moved; an older one there is never replaced.
inline constexpr std::string_view kUnreadableBackupFileName = "user_preferences.unreadable.bak";

// What reading the settings file gave: its bytes, or why there are none (`reason`: the system's
// words for `unreadable`).
enum class SettingsRead : std::uint8_t { read, missing, unreadable, not_regular, oversized };
struct SettingsFile {
  SettingsRead outcome = SettingsRead::missing;
  std::string bytes;
  std::string reason;
};
// One bounded read: a file that is, or grows, past the limit is never held in memory.
[[nodiscard]] SettingsFile read_settings_file(const std::filesystem::path& path);
// The loader's file layer; tests hand in one that fails as a root account's never does.
using SettingsFileReader = std::function<SettingsFile(const std::filesystem::path& path)>;

struct LoadedPreferences {
  StoredUserPreferences preferences;
  // The file was read and accepted as a record (whether or not it was rewritten).
  bool exists_on_disk = false;
};

[[nodiscard]] LoadedPreferences load_user_preferences(const std::filesystem::path& folder,
                                                      const secrets::CredentialStore& vault, const core::Clock& clock,
                                                      const SettingsFileReader& read = read_settings_file);

}  // namespace pemo::prefs
