// The credential vault: where the two model-service API keys live instead of the preferences
// file. The desktop's Secret Service holds them when one answers; otherwise, and for files of
// older runs, the masked `credentials.vault.json` next to the preferences does. A masked file
// found while the service answers is moved into the service and removed. Reading never fails:
// a missing, damaged or oversized vault simply has no keys. No key is ever logged.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/json_record.hpp"
#include "platform/secret_store.hpp"

namespace pemo::secrets {

inline constexpr std::string_view kVaultFileName = "credentials.vault.json";
inline constexpr std::string_view kVaultTempFileName = ".credentials.vault.json.tmp";
// The vault holds two short texts; anything larger is not ours and is treated as damaged.
inline constexpr std::size_t kMaxVaultFileBytes = 64 * 1024;
inline constexpr std::uint64_t kVaultVersion = 2;

// The built-in provider's key (profile member "deepseekApiKey") and the custom endpoint's key
// ("customApiKey"); an empty text means no key.
struct ApiKeyPair {
  std::string deepseek_api_key;
  std::string custom_api_key;
  bool operator==(const ApiKeyPair&) const = default;
};

// Whether either key is non-blank.
[[nodiscard]] bool has_any_api_key(const ApiKeyPair& keys);

// The trimmed key masked byte by byte and written as lower-case hexadecimal; "" for a blank key.
[[nodiscard]] std::string mask_api_key(std::string_view key);
// The key back, or "" when the text is not a masked key (odd length, not hexadecimal, not UTF-8).
[[nodiscard]] std::string unmask_api_key(std::string_view hex);

// The vault file's record.
struct VaultEnvelope {
  std::uint64_t version = kVaultVersion;
  std::string deepseek_hex;
  std::string custom_hex;
  bool operator==(const VaultEnvelope&) const = default;
};
const core::json::RecordFields<VaultEnvelope>& describe(std::type_identity<VaultEnvelope>);

class CredentialStore {
 public:
  // `secrets` may be null (no desktop keyring at all); the masked file is then the only store.
  explicit CredentialStore(platform::SecretStore* secrets) : secrets_(secrets) {}

  [[nodiscard]] ApiKeyPair load_api_keys(const std::filesystem::path& folder) const;
  // Both keys are stored trimmed; an empty key clears its slot. Saves of every store in the
  // process run one at a time, since the vault file goes through one fixed temporary name.
  [[nodiscard]] std::expected<void, std::string> save_api_keys(const std::filesystem::path& folder,
                                                               const ApiKeyPair& keys) const;

 private:
  platform::SecretStore* secrets_;
};

}  // namespace pemo::secrets
