// The simulated Secret Service: secrets in memory, keyed by their attributes. A test can make it
// unreachable, as a desktop without a keyring daemon is, to drive the vault's file fallback.
#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "platform/secret_store.hpp"

namespace pemo::doubles {

class SimSecretStore final : public platform::SecretStore {
 public:
  [[nodiscard]] std::expected<void, std::string> store(const platform::SecretAttributes& attributes,
                                                       std::string_view label, std::string_view secret) override;
  [[nodiscard]] std::expected<std::optional<std::string>, std::string> lookup(
      const platform::SecretAttributes& attributes) override;
  [[nodiscard]] std::expected<void, std::string> remove(const platform::SecretAttributes& attributes) override;

  // While unreachable every call fails with the text a missing service gives.
  void set_reachable(bool reachable) { reachable_.store(reachable); }
  // Fails only store calls (a locked keyring that refuses writes).
  void set_refuse_store(bool refuse) { refuse_store_.store(refuse); }
  [[nodiscard]] std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<platform::SecretAttributes, std::string> secrets_;
  std::atomic<bool> reachable_{true};
  std::atomic<bool> refuse_store_{false};
};

}  // namespace pemo::doubles
