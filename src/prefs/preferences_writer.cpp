#include "prefs/preferences_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <optional>

#include "core/atomic_file.hpp"
#include "core/diagnostics.hpp"
#include "core/json_parse.hpp"
#include "prefs/install_client_id.hpp"
#include "prefs/normalise.hpp"
#include "prefs/profile_keys.hpp"

namespace pemo::prefs {

namespace {

// Each attempt draws a new number, so a stale temporary name is skipped, never reused.
constexpr unsigned kMaxTempAttempts = 64;

struct SaveRefusals {
  std::mutex lock;
  std::map<std::filesystem::path, std::string> reasons;
};

SaveRefusals& save_refusals() {
  static SaveRefusals refusals;
  return refusals;
}

std::optional<std::string> save_refusal(const std::filesystem::path& folder) {
  auto& refusals = save_refusals();
  const std::lock_guard held(refusals.lock);
  const auto it = refusals.reasons.find(folder);
  if (it == refusals.reasons.end()) return std::nullopt;
  return it->second;
}

core::AtomicWriteOptions write_options(core::WriteMode mode) {
  core::AtomicWriteOptions options;
  options.temp_name = [](std::string_view, unsigned) { return preferences_temp_name(next_preferences_sequence()); };
  options.max_attempts = kMaxTempAttempts;
  options.mode = mode;
  return options;
}

// The schemaVersion of a settings file that a newer release than this one wrote.
std::optional<std::uint64_t> newer_schema_version(const core::json::Value& parsed) {
  if (!parsed.is_object()) return std::nullopt;
  const auto version = parsed.find("schemaVersion");
  if (version == parsed.end() || !version->is_number_unsigned()) return std::nullopt;
  const auto number = version->get<std::uint64_t>();
  return number > kCurrentSchemaVersion ? std::optional(number) : std::nullopt;
}

// A newer release's file is read only as far as this release understands it, so a save over it
// would lose the rest: its bytes are kept first under its version's name (never over a copy kept
// before) and one line says so. Only a copy that cannot be made stops the save.
std::expected<void, std::string> keep_newer_settings_file(const core::OwnFolder& own) {
  const std::filesystem::path file = own.path() / kPreferencesFileName;
  // A missing file, or one this release cannot read at all, is the loader's to answer.
  const auto bytes = core::read_regular_file_within(file, kMaxPreferencesFileBytes);
  if (!bytes) return {};
  auto parsed = core::json::parse(*bytes);
  const auto version = parsed ? newer_schema_version(*parsed) : std::nullopt;
  if (!version) return {};
  const std::string name = newer_settings_backup_name(*version);
  const std::string kept = (own.path() / name).string();
  const std::string written_by =
      file.string() + " was written by a newer version (schemaVersion " + std::to_string(*version) + ")";
  struct stat existing {};
  if (::fstatat(own.fd(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    core::diagnostic("Settings", written_by + "; the copy kept before as " + kept + " stays as it is");
    return {};
  }
  if (auto copied = core::write_file_atomically(own, name, settings_backup_bytes(*bytes, std::move(*parsed)),
                                                write_options(core::WriteMode::create_only));
      !copied) {
    return std::unexpected(written_by + " and cannot be kept as " + kept + " (" + copied.error() +
                           "): it is not saved over");
  }
  core::diagnostic("Settings", written_by + "; a copy is kept as " + kept);
  return {};
}

}  // namespace

std::string newer_settings_backup_name(std::uint64_t version) {
  return "user_preferences.v" + std::to_string(version) + ".bak";
}

bool refuse_preferences_saves(const std::filesystem::path& folder, std::string reason) {
  auto& refusals = save_refusals();
  const std::lock_guard held(refusals.lock);
  return refusals.reasons.emplace(folder, std::move(reason)).second;
}

std::string preferences_temp_name(std::uint64_t counter) {
  return ".pemo-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter) + ".tmp";
}

std::expected<StoredUserPreferences, std::string> write_user_preferences(const std::filesystem::path& folder,
                                                                         StoredUserPreferences prefs,
                                                                         const secrets::CredentialStore& vault,
                                                                         const core::Clock& clock) {
  if (auto refused = save_refusal(folder)) return std::unexpected(std::move(*refused));
  prefs = normalise_stored_user_preferences(std::move(prefs), clock);
  secrets::ApiKeyPair keys = vault.load_api_keys(folder);
  if (model_settings_of(prefs.client_profile) != nullptr) {
    // A key member the profile leaves out keeps the vault's key; only a present one (even
    // empty) speaks for its slot. Pages and older clients that omit the members keep the keys.
    keys = overlay_profile_api_keys(prefs.client_profile, std::move(keys));
    if (auto saved = vault.save_api_keys(folder, keys); !saved) return std::unexpected(std::move(saved.error()));
  }

  StoredUserPreferences on_disk = prefs;
  blank_profile_api_keys(on_disk.client_profile);
  const std::string text = core::json::to_json(on_disk, core::json::Style::pretty);
  if (text.size() > kMaxPreferencesFileBytes) return std::unexpected(std::string(kPreferencesTooLarge));

  auto own = core::OwnFolder::open(folder, core::FolderCreation::create);
  if (!own) return std::unexpected(std::move(own.error().text));
  if (auto kept = keep_newer_settings_file(*own); !kept) return std::unexpected(std::move(kept.error()));
  if (auto written =
          core::write_file_atomically(*own, kPreferencesFileName, text, write_options(core::WriteMode::replace));
      !written) {
    return std::unexpected(std::move(written.error()));
  }
  merge_vault_keys_into_profile(prefs.client_profile, keys);
  return prefs;
}

void save_user_preferences_in_background(const std::filesystem::path& folder, StoredUserPreferences prefs,
                                         const secrets::CredentialStore& vault, const core::Clock& clock) {
  (void)write_user_preferences(folder, std::move(prefs), vault, clock);
}

void schedule_preferences_save(PreferencesContext& ctx, const DataDir& data_dir, RimRatioMap ratios,
                               core::Runtime& runtime) {
  save_changed_preferences_in_background(
      ctx, data_dir, [&](StoredUserPreferences& p) { p.preferred_rim_ratios = std::move(ratios); }, runtime);
}

void save_changed_preferences_in_background(PreferencesContext& ctx, const DataDir& data_dir,
                                            const std::function<void(StoredUserPreferences&)>& change,
                                            core::Runtime& runtime) {
  bool changed = false;
  ctx.preferences.write_or_skip([&](StoredUserPreferences& p) {
    change(p);
    changed = true;
  });
  if (!changed || !data_dir) return;
  // Saves may run in any order on the pool. Each one writes the record as it is when its turn
  // comes, one at a time, so the last write always holds the latest record: an older copy can
  // never land over a newer one.
  runtime.spawn_blocking([folder = *data_dir, &preferences = ctx.preferences, &vault = ctx.vault, &clock = ctx.clock] {
    static std::mutex one_at_a_time;
    const std::lock_guard lane(one_at_a_time);
    const auto copy = preferences.read_or(std::optional<StoredUserPreferences>{},
                                          [](const StoredUserPreferences& p) { return std::optional(p); });
    if (copy) save_user_preferences_in_background(folder, *copy, vault, clock);
  });
}

}  // namespace pemo::prefs
