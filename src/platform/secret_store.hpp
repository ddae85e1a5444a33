// SecretStore: the desktop's keeper of secrets (the freedesktop Secret Service on Linux). A secret
// is a short text found by a set of attributes. Every call can fail when no service answers; the
// caller then keeps the secret elsewhere. The Linux backend (linux/libsecret_store) uses
// libsecret; the simulated backend (sim/sim_secret_store) keeps secrets in memory.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemo::platform {

// Attribute name and value pairs that identify one secret.
using SecretAttributes = std::vector<std::pair<std::string, std::string>>;

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // Stores (or replaces) the secret found by `attributes`; `label` is what a keyring viewer shows.
  [[nodiscard]] virtual std::expected<void, std::string> store(const SecretAttributes& attributes,
                                                               std::string_view label, std::string_view secret) = 0;
  // The secret, or nullopt when none is stored under these attributes.
  [[nodiscard]] virtual std::expected<std::optional<std::string>, std::string> lookup(
      const SecretAttributes& attributes) = 0;
  // Removes the secret; removing one that does not exist succeeds.
  [[nodiscard]] virtual std::expected<void, std::string> remove(const SecretAttributes& attributes) = 0;
};

}  // namespace pemo::platform
