// The two HTTP clients every updater request goes through: one that follows the system's proxy
// settings and, for a second attempt, one that connects directly.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "core/clock.hpp"
#include "net/http_client.hpp"
#include "updater/release_access.hpp"

namespace pemo::updater {

struct ClientPair {
  net::Client proxied;
  std::optional<net::Client> direct;  // none when it cannot be built: no second attempt
};

// Fails only when the proxied client cannot be built (the client library's text).
[[nodiscard]] std::expected<ClientPair, std::string> build_client_pair(const ReleaseAccess& access,
                                                                       net::Timeouts timeouts, long max_redirects,
                                                                       const core::Clock& clock);

}  // namespace pemo::updater
