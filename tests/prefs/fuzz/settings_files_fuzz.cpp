// Fuzzes the two files the settings load reads from the data folder: the first byte chooses which
// file the rest becomes (the settings file or the credential vault) and whether the other file
// holds a real record beside it. Whatever the bytes, the load ends in a record that survives its
// own JSON form; a damaged settings file is copied aside byte for byte and gives defaults; an
// accepted one reads the same at the next start and keeps no API key in the file (one of a newer
// release is kept aside, whole but for its keys, before the first save over it); vault keys are
// text and a saved copy of them reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "core/json_parse.hpp"
#include "core/unicode.hpp"
#include "prefs/preferences_loader.hpp"
#include "prefs/preferences_writer.hpp"
#include "prefs/profile_keys.hpp"
#include "secrets/credential_store.hpp"
#include "support/fuzz_scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
namespace json = pemo::core::json;
using namespace pemo::prefs;
using pemo::secrets::ApiKeyPair;
using pemo::secrets::CredentialStore;

constexpr std::string_view kCompanionSettings =
    R"({"schemaVersion":2,"onboarding":{"status":"completed","completedVersion":"2.1.7","updatedAtMs":1},)"
    R"("installClientId":"0a1b2c3d-0000-4000-8000-000000000001","clientProfile":{"modelSettings":)"
    R"({"providerMode":"custom","deepseekApiKey":"","customApiKey":""}}})";

void require(bool holds) {
  if (!holds) std::abort();
}

const pemo::test::FuzzScratchFolder& scratch() {
  static const pemo::test::FuzzScratchFolder folder("pemo-settings-fuzz");
  return folder;
}

ApiKeyPair trimmed(const ApiKeyPair& keys) {
  return {std::string(pemo::core::unicode::trim(keys.deepseek_api_key)),
          std::string(pemo::core::unicode::trim(keys.custom_api_key))};
}

ApiKeyPair companion_vault_keys() { return {"sk-fuzz-deepseek", "sk-fuzz-custom"}; }

// The record as the pages receive it must be one its own reader takes back unchanged.
void check_round_trip(const StoredUserPreferences& prefs, const pemo::core::Clock& clock) {
  const std::string text = json::to_json(prefs, json::Style::pretty);
  const auto parsed = json::parse(text);
  require(parsed.has_value());
  const auto read = read_stored_user_preferences(*parsed, clock);
  require(read.has_value() && *read == prefs);
}

// Keys live in the vault only: a settings file the load accepted holds none of them.
void check_file_has_no_keys(const fs::path& file) {
  const auto parsed = json::parse(pemo::test::read_bytes(file));
  require(parsed.has_value());
  const json::Value* profile = nullptr;
  if (parsed->is_object() && parsed->contains("clientProfile")) profile = &(*parsed)["clientProfile"];
  if (parsed->is_array() && parsed->size() > 11) profile = &(*parsed)[11];
  if (profile != nullptr) require(!pemo::secrets::has_any_api_key(extract_profile_api_keys(*profile)));
}

// A newer release's file is kept, whole but for its API keys, before the first save over it.
void check_newer_file_kept(std::string_view bytes, const LoadedPreferences& loaded, const CredentialStore& vault,
                           const pemo::core::Clock& clock) {
  auto parsed = json::parse(bytes);
  if (!parsed || !parsed->is_object()) return;
  const auto version = parsed->find("schemaVersion");
  if (version == parsed->end() || !version->is_number_unsigned()) return;
  if (version->get<std::uint64_t>() <= kCurrentSchemaVersion) return;
  const fs::path folder = scratch().path("data");
  const fs::path kept = folder / newer_settings_backup_name(version->get<std::uint64_t>());
  require(write_user_preferences(folder, loaded.preferences, vault, clock).has_value());
  require(pemo::test::read_bytes(kept) == settings_backup_bytes(std::string(bytes), std::move(*parsed)));
}

void check_settings_load(std::string_view bytes, const CredentialStore& vault, const pemo::core::Clock& clock) {
  const fs::path folder = scratch().path("data");
  const LoadedPreferences first = load_user_preferences(folder, vault, clock);
  check_round_trip(first.preferences, clock);
  if (!first.exists_on_disk) {
    // Damaged: copied aside as it was, left in place, and the start runs on defaults.
    require(pemo::test::read_bytes(folder / kDamagedBackupFileName) == bytes);
    require(pemo::test::read_bytes(folder / kPreferencesFileName) == bytes);
    require(first.preferences == default_stored_user_preferences(first.preferences.install_client_id));
    return;
  }
  check_file_has_no_keys(folder / kPreferencesFileName);
  LoadedPreferences second = load_user_preferences(folder, vault, clock);
  require(second.exists_on_disk);
  // A file without an id gets a fresh one at every start until the next save writes it.
  second.preferences.install_client_id = first.preferences.install_client_id;
  require(second.preferences == first.preferences);
  check_newer_file_kept(bytes, first, vault, clock);
}

void check_vault_load(const CredentialStore& vault) {
  const ApiKeyPair keys = vault.load_api_keys(scratch().path("data"));
  require(pemo::core::unicode::is_valid_utf8(keys.deepseek_api_key));
  require(pemo::core::unicode::is_valid_utf8(keys.custom_api_key));
  if (!pemo::secrets::has_any_api_key(keys)) return;
  require(vault.save_api_keys(scratch().path("copy"), keys).has_value());
  require(vault.load_api_keys(scratch().path("copy")) == trimmed(keys));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto selector = data[0];
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the engine hands over raw bytes
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool into_vault = (selector & 1U) != 0;
  const bool companion_file = (selector & 2U) != 0;

  const pemo::core::ManualClock clock;
  const CredentialStore vault(nullptr);
  scratch().fresh();
  const fs::path folder = scratch().path("data");
  fs::create_directories(folder);
  if (into_vault) {
    pemo::test::put_bytes(folder / pemo::secrets::kVaultFileName, bytes);
    if (companion_file) pemo::test::put_bytes(folder / kPreferencesFileName, kCompanionSettings);
    check_vault_load(vault);
    const LoadedPreferences loaded = load_user_preferences(folder, vault, clock);
    check_round_trip(loaded.preferences, clock);
  } else {
    pemo::test::put_bytes(folder / kPreferencesFileName, bytes);
    if (companion_file) require(vault.save_api_keys(folder, companion_vault_keys()).has_value());
    check_settings_load(bytes, vault, clock);
  }
  return 0;
}
