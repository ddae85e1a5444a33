#include "prefs/preferences_loader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/atomic_file.hpp"
#include "core/diagnostics.hpp"
#include "core/json_parse.hpp"
#include "core/own_folder.hpp"
#include "core/unique_fd.hpp"
#include "prefs/normalise.hpp"
#include "prefs/preferences_writer.hpp"
#include "prefs/profile_keys.hpp"

namespace pemo::prefs {

namespace fs = std::filesystem;
namespace json = core::json;

namespace {

SettingsFile unreadable(std::string_view step) {
  return {SettingsRead::unreadable, {}, std::string(step) + ": " + std::strerror(errno)};
}

// Backups may hold the user's settings: readable by the user alone. Whether all bytes landed.
bool write_backup(const fs::path& folder, std::string_view name, std::string_view bytes) {
  const auto own = core::OwnFolder::open(folder);
  if (!own) return false;
  const std::string file_name(name);
  const core::UniqueFd fd(
      ::openat(own->fd(), file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string settings_file_text(const fs::path& folder) { return (folder / kPreferencesFileName).string(); }

// The one line that says where a set-aside settings file, or the copy of it, went.
void tell_set_aside(const fs::path& folder, std::string_view why, std::string_view where,
                    std::string_view backup_name) {
  core::diagnostic("Settings", settings_file_text(folder) + " " + std::string(why) + "; " + std::string(where) + " " +
                                   (folder / backup_name).string());
}

// A file too large to read is moved, not copied, so the next save cannot silently discard it.
void set_oversized_file_aside(const fs::path& folder) {
  const auto own = core::OwnFolder::open(folder);
  if (own && own->rename_file(kPreferencesFileName, kDamagedBackupFileName, true)) {
    tell_set_aside(folder, "is larger than 256 KiB", "set aside as", kDamagedBackupFileName);
  }
}

// An unreadable file is moved under a name nothing holds; where that cannot be done it stays as
// it is and no save may replace it during this run.
void set_unreadable_file_aside(const fs::path& folder, const std::string& reason) {
  const auto own = core::OwnFolder::open(folder);
  std::string why_not;
  if (!own) {
    why_not = own.error().text;
  } else if (auto moved = own->rename_file(kPreferencesFileName, kUnreadableBackupFileName, false); !moved) {
    why_not = moved.error().text;
  } else {
    tell_set_aside(folder, "cannot be read (" + reason + ")", "set aside as", kUnreadableBackupFileName);
    return;
  }
  const std::string refusal = settings_file_text(folder) + " cannot be read (" + reason + ") nor set aside (" +
                              why_not + "): it is left as it is and settings are not saved during this run";
  if (refuse_preferences_saves(folder, refusal)) core::diagnostic("Settings", refusal);
}

bool is_legacy(const json::Value& v) {
  if (!v.is_object()) return true;
  const auto it = v.find("schemaVersion");
  if (it == v.end() || !it->is_number_unsigned()) return true;
  return it->get<std::uint64_t>() < kCurrentSchemaVersion;
}

LoadedPreferences defaults(const core::Clock& clock) { return {default_stored_user_preferences(clock), false}; }

LoadedPreferences defaults_with_vault_keys(const fs::path& folder, const secrets::CredentialStore& vault,
                                           const core::Clock& clock) {
  LoadedPreferences out = defaults(clock);
  const secrets::ApiKeyPair keys = vault.load_api_keys(folder);
  if (secrets::has_any_api_key(keys)) {
    merge_vault_keys_into_profile(out.preferences.client_profile, keys);
    out.preferences.onboarding = completed_onboarding(clock.wall_ms());
  }
  return out;
}

// Each non-empty profile key replaces the vault's key of its slot.
secrets::ApiKeyPair working_keys(const secrets::ApiKeyPair& profile_keys, secrets::ApiKeyPair vault_keys) {
  if (!profile_keys.deepseek_api_key.empty()) vault_keys.deepseek_api_key = profile_keys.deepseek_api_key;
  if (!profile_keys.custom_api_key.empty()) vault_keys.custom_api_key = profile_keys.custom_api_key;
  return vault_keys;
}

}  // namespace

SettingsFile read_settings_file(const fs::path& path) {
  auto opened = core::open_regular_file(path);
  if (!opened && opened.error().kind == core::OpenFailure::not_regular) return {SettingsRead::not_regular, {}, {}};
  if (!opened) {
    if (opened.error().error_number == ENOENT) return {SettingsRead::missing, {}, {}};
    errno = opened.error().error_number;
    return unreadable("open");
  }
  const core::UniqueFd fd = std::move(*opened);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return unreadable("stat");
  if (static_cast<std::uint64_t>(st.st_size) > kMaxPreferencesFileBytes) return {SettingsRead::oversized, {}, {}};
  std::string bytes(kMaxPreferencesFileBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return unreadable("read");
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > kMaxPreferencesFileBytes) return {SettingsRead::oversized, {}, {}};
  bytes.resize(filled);
  return {SettingsRead::read, std::move(bytes), {}};
}

LoadedPreferences load_user_preferences(const fs::path& folder, const secrets::CredentialStore& vault,
                                        const core::Clock& clock, const SettingsFileReader& read) {
  SettingsFile file = read(folder / kPreferencesFileName);
  switch (file.outcome) {
    case SettingsRead::missing:
      return defaults_with_vault_keys(folder, vault, clock);
    case SettingsRead::unreadable:
      set_unreadable_file_aside(folder, file.reason);
      return defaults_with_vault_keys(folder, vault, clock);
    case SettingsRead::not_regular:
      return defaults(clock);
    case SettingsRead::oversized:
      set_oversized_file_aside(folder);
      return defaults(clock);
    case SettingsRead::read:
      break;
  }

  auto parsed = json::parse(file.bytes);
  std::optional<StoredUserPreferences> record;
  if (parsed) {
    if (auto r = read_stored_user_preferences(*parsed, clock)) record = std::move(*r);
  }
  if (!record) {
    if (write_backup(folder, kDamagedBackupFileName, file.bytes)) {
      tell_set_aside(folder, "is damaged (" + (parsed ? std::string("not a settings record") : parsed.error()) + ")",
                     "a copy is kept as", kDamagedBackupFileName);
    }
    return defaults(clock);
  }

  const bool legacy = is_legacy(*parsed);
  const bool onboarding_present = parsed->is_object() && parsed->contains("onboarding");
  const secrets::ApiKeyPair profile_keys = extract_profile_api_keys(record->client_profile);
  const bool profile_has_keys = secrets::has_any_api_key(profile_keys);
  const secrets::ApiKeyPair keys = working_keys(profile_keys, vault.load_api_keys(folder));

  bool needs_write = legacy || profile_has_keys;
  if ((!onboarding_present || legacy) && secrets::has_any_api_key(keys)) {
    record->onboarding = completed_onboarding(clock.wall_ms());
    needs_write = true;
  }
  StoredUserPreferences prefs = normalise_stored_user_preferences(std::move(*record), clock);

  if (needs_write) {
    const fs::path legacy_backup = folder / kLegacyBackupFileName;
    std::error_code ec;
    if (legacy && !fs::exists(fs::symlink_status(legacy_backup, ec))) {
      (void)write_backup(folder, kLegacyBackupFileName, settings_backup_bytes(file.bytes, std::move(*parsed)));
    }
    merge_vault_keys_into_profile(prefs.client_profile, keys);
    if (auto written = write_user_preferences(folder, prefs, vault, clock)) return {std::move(*written), true};
    // The file stays as it was; the migration runs again at the next load.
  }
  merge_vault_keys_into_profile(prefs.client_profile, keys);
  return {std::move(prefs), true};
}

}  // namespace pemo::prefs
