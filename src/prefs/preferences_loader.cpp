#include "prefs/preferences_loader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <optional>

#include "core/atomic_file.hpp"
#include "core/json_parse.hpp"
#include "core/unique_fd.hpp"
#include "prefs/normalise.hpp"
#include "prefs/preferences_writer.hpp"
#include "prefs/profile_keys.hpp"

namespace pemo::prefs {

namespace fs = std::filesystem;
namespace json = core::json;

namespace {

enum class ReadOutcome : std::uint8_t { read, cannot_open, unusable, oversized };

struct FileRead {
  ReadOutcome outcome = ReadOutcome::cannot_open;
  std::string bytes;
};

// One bounded read: a file that is, or grows, past the limit is never held in memory.
FileRead read_preferences_file(const fs::path& path) {
  auto opened = core::open_regular_file(path);
  if (!opened) {
    const bool missing = opened.error().kind == core::OpenFailure::cannot_open;
    return {missing ? ReadOutcome::cannot_open : ReadOutcome::unusable, {}};
  }
  const core::UniqueFd fd = std::move(*opened);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return {ReadOutcome::unusable, {}};
  if (static_cast<std::uint64_t>(st.st_size) > kMaxPreferencesFileBytes) return {ReadOutcome::oversized, {}};
  std::string bytes(kMaxPreferencesFileBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {ReadOutcome::unusable, {}};
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > kMaxPreferencesFileBytes) return {ReadOutcome::oversized, {}};
  bytes.resize(filled);
  return {ReadOutcome::read, std::move(bytes)};
}

// Backups may hold the user's settings: readable by the user alone. The outcome is ignored.
void write_backup(const fs::path& path, std::string_view bytes) {
  const core::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The legacy backup keeps the old file as it was, except for API keys, which must not outlive
// the migration in clear text: with keys in the profile it is the parsed file with them blanked.
std::string legacy_backup_bytes(const std::string& raw, json::Value parsed) {
  json::Value* profile = nullptr;
  if (parsed.is_object() && parsed.contains("clientProfile")) profile = &parsed["clientProfile"];
  if (parsed.is_array() && parsed.size() > 11) profile = &parsed[11];
  if (profile == nullptr || !secrets::has_any_api_key(extract_profile_api_keys(*profile))) return raw;
  blank_profile_api_keys(*profile);
  return json::to_pretty(parsed);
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

LoadedPreferences load_user_preferences(const fs::path& folder, const secrets::CredentialStore& vault,
                                        const core::Clock& clock) {
  const fs::path path = folder / kPreferencesFileName;
  FileRead file = read_preferences_file(path);
  switch (file.outcome) {
    case ReadOutcome::cannot_open:
      return defaults_with_vault_keys(folder, vault, clock);
    case ReadOutcome::unusable:
      return defaults(clock);
    case ReadOutcome::oversized: {
      // Set aside rather than left in place, so the next save cannot silently discard it.
      std::error_code ignored;
      fs::rename(path, folder / kDamagedBackupFileName, ignored);
      return defaults(clock);
    }
    case ReadOutcome::read:
      break;
  }

  auto parsed = json::parse(file.bytes);
  std::optional<StoredUserPreferences> record;
  if (parsed) {
    if (auto r = read_stored_user_preferences(*parsed, clock)) record = std::move(*r);
  }
  if (!record) {
    write_backup(folder / kDamagedBackupFileName, file.bytes);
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
      write_backup(legacy_backup, legacy_backup_bytes(file.bytes, std::move(*parsed)));
    }
    merge_vault_keys_into_profile(prefs.client_profile, keys);
    if (auto written = write_user_preferences(folder, prefs, vault, clock)) return {std::move(*written), true};
    // The file stays as it was; the migration runs again at the next load.
  }
  merge_vault_keys_into_profile(prefs.client_profile, keys);
  return {std::move(prefs), true};
}

}  // namespace pemo::prefs
