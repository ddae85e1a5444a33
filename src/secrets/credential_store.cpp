#include "secrets/credential_store.hpp"

#include <array>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/atomic_file.hpp"
#include "core/json_parse.hpp"
#include "core/unicode.hpp"

// The mask settings are build settings (src/prompt/CMakeLists.txt). They only keep the keys from
// standing in the file as readable text; a build with other values cannot read older vaults.
#if !defined(PEMO_VAULT_MASK_KEY) || !defined(PEMO_VAULT_MASK_ROTATION) || !defined(PEMO_VAULT_MASK_MULTIPLIER) || \
    !defined(PEMO_VAULT_MASK_XOR)
#error "the vault mask settings must come from the build"
#endif

namespace pemo::secrets {

namespace json = core::json;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMaskKey = PEMO_VAULT_MASK_KEY;
constexpr unsigned kRotation = PEMO_VAULT_MASK_ROTATION;
constexpr unsigned kMultiplier = PEMO_VAULT_MASK_MULTIPLIER;
constexpr unsigned kXor = PEMO_VAULT_MASK_XOR;

constexpr bool all_printable_ascii(std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}
static_assert(kMaskKey.size() == 48 && all_printable_ascii(kMaskKey), "the mask key is 48 printable ASCII characters");
static_assert(kRotation > 0 && kRotation < 8, "the rotation is within a byte");
static_assert(kMultiplier % 2 == 1 && kMultiplier < 256, "the multiplier is an odd byte");
static_assert(kXor < 256, "the xor constant is a byte");

constexpr std::string_view kHexDigits = "0123456789abcdef";

// Saves (and the migration a load may do) go through one fixed temporary name: one at a time.
std::mutex& vault_mutex() {
  static std::mutex m;
  return m;
}

unsigned char keystream_byte(std::size_t i) {
  const auto low = static_cast<unsigned>(i & 0xFFU);
  const unsigned rotated = ((low << kRotation) | (low >> (8U - kRotation))) & 0xFFU;
  const auto key_char = static_cast<unsigned char>(kMaskKey[i % kMaskKey.size()]);
  return static_cast<unsigned char>((rotated + key_char * kMultiplier) & 0xFFU);
}

unsigned char combine(unsigned char b, std::size_t i) {
  return static_cast<unsigned char>(b ^ keystream_byte(i) ^ kXor);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- the Secret Service ----

enum class Slot : std::uint8_t { deepseek, custom };

platform::SecretAttributes attributes_of(Slot slot) {
  return {{"application", "pemo-desk-buddy"}, {"slot", slot == Slot::deepseek ? "deepseek" : "custom"}};
}

std::string_view label_of(Slot slot) {
  return slot == Slot::deepseek ? "Pemo DeskBuddy: DeepSeek API key" : "Pemo DeskBuddy: custom endpoint API key";
}

std::expected<std::string, std::string> lookup_slot(platform::SecretStore& secrets, Slot slot) {
  auto found = secrets.lookup(attributes_of(slot));
  if (!found) return std::unexpected(std::move(found.error()));
  return found->value_or(std::string());
}

std::expected<ApiKeyPair, std::string> lookup_pair(platform::SecretStore& secrets) {
  auto deepseek = lookup_slot(secrets, Slot::deepseek);
  if (!deepseek) return std::unexpected(std::move(deepseek.error()));
  auto custom = lookup_slot(secrets, Slot::custom);
  if (!custom) return std::unexpected(std::move(custom.error()));
  return ApiKeyPair{std::move(*deepseek), std::move(*custom)};
}

std::expected<void, std::string> store_slot(platform::SecretStore& secrets, Slot slot, const std::string& key) {
  if (key.empty()) return secrets.remove(attributes_of(slot));
  return secrets.store(attributes_of(slot), label_of(slot), key);
}

std::expected<void, std::string> store_pair(platform::SecretStore& secrets, const ApiKeyPair& keys) {
  if (auto r = store_slot(secrets, Slot::deepseek, keys.deepseek_api_key); !r) return r;
  return store_slot(secrets, Slot::custom, keys.custom_api_key);
}

// ---- the masked file ----

// The file's keys, or nullopt when there is no readable vault file.
std::optional<ApiKeyPair> read_vault_file(const fs::path& folder) {
  auto text = core::read_file_capped(folder / kVaultFileName, kMaxVaultFileBytes);
  if (!text) return std::nullopt;
  auto value = json::parse(*text);
  if (!value) return std::nullopt;
  auto envelope = json::read_value<VaultEnvelope>(*value);
  if (!envelope) return std::nullopt;
  return ApiKeyPair{unmask_api_key(envelope->deepseek_hex), unmask_api_key(envelope->custom_hex)};
}

// The atomic writer names the failing step; the vault reports it in its own words.
std::string vault_write_error(const std::string& step_error) {
  struct Mapping {
    std::string_view step;
    std::string_view text;
  };
  static constexpr std::array<Mapping, 4> kMappings = {{
      {"create temporary file: ", "Failed to open temp credential vault: "},
      {"write: ", "Failed to write credential vault: "},
      {"sync: ", "Failed to write credential vault: "},
      {"close: ", "Failed to write credential vault: "},
  }};
  for (const auto& m : kMappings) {
    if (step_error.starts_with(m.step)) return std::string(m.text) + step_error.substr(m.step.size());
  }
  const auto colon = step_error.find(": ");
  return "Failed to commit credential vault: " +
         (colon == std::string::npos ? step_error : step_error.substr(colon + 2));
}

std::expected<void, std::string> write_vault_file(const fs::path& folder, const ApiKeyPair& keys) {
  auto own = core::OwnFolder::open(folder, core::FolderCreation::create);
  if (!own) return std::unexpected("Failed to create credential vault directory: " + own.error().text);
  const VaultEnvelope envelope{kVaultVersion, mask_api_key(keys.deepseek_api_key), mask_api_key(keys.custom_api_key)};
  const std::string text = json::to_json(envelope, json::Style::pretty);
  // A temporary file left by an interrupted save is ours to replace.
  (void)own->remove_file(kVaultTempFileName);
  core::AtomicWriteOptions options;
  options.temp_name = [](std::string_view, unsigned) { return std::string(kVaultTempFileName); };
  options.max_attempts = 1;
  auto written = core::write_file_atomically(*own, kVaultFileName, text, options);
  if (!written) return std::unexpected(vault_write_error(written.error()));
  return {};
}

ApiKeyPair trimmed(const ApiKeyPair& keys) {
  return {std::string(core::unicode::trim(keys.deepseek_api_key)),
          std::string(core::unicode::trim(keys.custom_api_key))};
}

}  // namespace

bool has_any_api_key(const ApiKeyPair& keys) {
  return !core::unicode::is_blank(keys.deepseek_api_key) || !core::unicode::is_blank(keys.custom_api_key);
}

std::string mask_api_key(std::string_view key) {
  const std::string_view text = core::unicode::trim(key);
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = combine(static_cast<unsigned char>(text[i]), i);
    out.push_back(kHexDigits[b >> 4U]);
    out.push_back(kHexDigits[b & 0xFU]);
  }
  return out;
}

std::string unmask_api_key(std::string_view hex) {
  const std::string_view text = core::unicode::trim(hex);
  if (text.empty() || text.size() % 2 != 0) return {};
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size() / 2; ++i) {
    const int hi = hex_value(text[2 * i]);
    const int lo = hex_value(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return {};
    out.push_back(static_cast<char>(combine(static_cast<unsigned char>(hi * 16 + lo), i)));
  }
  if (!core::unicode::is_valid_utf8(out)) return {};
  return out;
}

const json::RecordFields<VaultEnvelope>& describe(std::type_identity<VaultEnvelope>) {
  static const json::RecordFields<VaultEnvelope> fields{
      "VaultEnvelope",
      {json::field("version", &VaultEnvelope::version), json::defaulted("deepseekHex", &VaultEnvelope::deepseek_hex),
       json::defaulted("customHex", &VaultEnvelope::custom_hex)}};
  return fields;
}

ApiKeyPair CredentialStore::load_api_keys(const fs::path& folder) const {
  const std::lock_guard lock(vault_mutex());
  std::optional<ApiKeyPair> from_file = read_vault_file(folder);
  if (secrets_ == nullptr) return from_file.value_or(ApiKeyPair{});
  auto from_service = lookup_pair(*secrets_);
  if (!from_service) return from_file.value_or(ApiKeyPair{});
  if (!from_file) return *from_service;
  // A readable file while the service answers was written when it did not (or by an older
  // run): it is the newer state. Move it in; the file goes only once the service holds it.
  if (store_pair(*secrets_, *from_file)) {
    std::error_code ignored;
    fs::remove(folder / kVaultFileName, ignored);
  }
  return *from_file;
}

std::expected<void, std::string> CredentialStore::save_api_keys(const fs::path& folder, const ApiKeyPair& keys) const {
  const ApiKeyPair clean = trimmed(keys);
  const std::lock_guard lock(vault_mutex());
  if (secrets_ != nullptr && store_pair(*secrets_, clean)) {
    // A masked file left behind would be taken as newer at the next load.
    std::error_code ec;
    fs::remove(folder / kVaultFileName, ec);
    if (!ec) return {};
  }
  return write_vault_file(folder, clean);
}

}  // namespace pemo::secrets
