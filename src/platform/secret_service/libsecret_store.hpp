// The freedesktop Secret Service through libsecret (GNOME Keyring, KWallet's bridge, KeePassXC).
// Calls are synchronous D-Bus round trips; without a session bus or a keyring daemon each call
// fails with the service's reason and the caller keeps its secrets elsewhere.
#pragma once

#include <string>

#include "platform/secret_store.hpp"

namespace pemo::platform::secret_service {

class LibsecretStore final : public SecretStore {
 public:
  // `schema_name` groups the program's items in the keyring, e.g. "io.pemo.DeskBuddy.ApiKey".
  explicit LibsecretStore(std::string schema_name) : schema_name_(std::move(schema_name)) {}

  [[nodiscard]] std::expected<void, std::string> store(const SecretAttributes& attributes, std::string_view label,
                                                       std::string_view secret) override;
  [[nodiscard]] std::expected<std::optional<std::string>, std::string> lookup(
      const SecretAttributes& attributes) override;
  [[nodiscard]] std::expected<void, std::string> remove(const SecretAttributes& attributes) override;

 private:
  std::string schema_name_;
};

}  // namespace pemo::platform::secret_service
