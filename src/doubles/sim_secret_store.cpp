#include "doubles/sim_secret_store.hpp"

#include <algorithm>

namespace pemo::doubles {

namespace {

constexpr std::string_view kUnreachable = "The name org.freedesktop.secrets was not provided by any .service files";

platform::SecretAttributes sorted(platform::SecretAttributes attributes) {
  std::sort(attributes.begin(), attributes.end());
  return attributes;
}

}  // namespace

std::expected<void, std::string> SimSecretStore::store(const platform::SecretAttributes& attributes, std::string_view,
                                                       std::string_view secret) {
  if (!reachable_.load()) return std::unexpected(std::string(kUnreachable));
  if (refuse_store_.load()) return std::unexpected(std::string("Cannot create an item in a locked collection"));
  const std::lock_guard lock(mutex_);
  secrets_.insert_or_assign(sorted(attributes), std::string(secret));
  return {};
}

std::expected<std::optional<std::string>, std::string> SimSecretStore::lookup(
    const platform::SecretAttributes& attributes) {
  if (!reachable_.load()) return std::unexpected(std::string(kUnreachable));
  const std::lock_guard lock(mutex_);
  const auto it = secrets_.find(sorted(attributes));
  if (it == secrets_.end()) return std::optional<std::string>{};
  return std::optional<std::string>{it->second};
}

std::expected<void, std::string> SimSecretStore::remove(const platform::SecretAttributes& attributes) {
  if (!reachable_.load()) return std::unexpected(std::string(kUnreachable));
  const std::lock_guard lock(mutex_);
  secrets_.erase(sorted(attributes));
  return {};
}

std::size_t SimSecretStore::size() const {
  const std::lock_guard lock(mutex_);
  return secrets_.size();
}

}  // namespace pemo::doubles
