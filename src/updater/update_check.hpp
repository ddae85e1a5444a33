// The update check: walks the manifest endpoints in order (each through the system's proxies,
// then once directly when no response came), stops at the first definite answer and says whether
// a newer signed release is offered, the install is up to date, or no source could answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "core/clock.hpp"
#include "core/json_record.hpp"
#include "net/http_client.hpp"
#include "updater/app_update_info.hpp"
#include "updater/release_access.hpp"
#include "updater/update_endpoints.hpp"
#include "updater/updater_settings.hpp"

namespace pemo::updater {

struct UpdateCheckResult {
  bool available = false;
  std::string current_version;
  ReleaseChannel channel = ReleaseChannel::stable;
  std::uint8_t rollout_bucket = 0;
  std::uint64_t checked_at_ms = 0;
  std::optional<AppUpdateInfo> update;
  std::optional<std::string> error_code;
  std::optional<std::string> error_message;
  bool operator==(const UpdateCheckResult&) const = default;
};

// Every key always present; absent values are null.
const core::json::RecordFields<UpdateCheckResult>& describe(std::type_identity<UpdateCheckResult>);

struct CheckLimits {
  std::chrono::milliseconds connect{5'000};
  std::chrono::milliseconds total{10'000};  // the whole exchange, manifest body included
  std::size_t manifest_cap = std::size_t{1} << 20U;
  long max_redirects = 5;  // https only
};

struct CheckEnvironment {
  const ReleaseAccess& access;
  const core::Clock& clock;  // checkedAtMs, and the HTTP client's waits
  std::stop_token stop;      // ends the walk at once (the application is stopping)
  CheckLimits limits;
};

[[nodiscard]] UpdateCheckResult run_update_check(const CheckSettings& settings, const CheckEnvironment& env);

// `pemo://update-available` goes out for an offer, or for any outcome when `silent` was false.
[[nodiscard]] bool should_announce(const UpdateCheckResult& result, std::optional<bool> silent);

// One GET of one manifest URL with the three identifying headers; `on_head`/`on_chunk` as
// net::Client::send.
[[nodiscard]] std::expected<void, net::Error> fetch_update_manifest(
    net::Client& client, const std::string& url, const CheckSettings& settings, std::uint8_t rollout_bucket,
    const net::HeadHandler& on_head, const net::ChunkHandler& on_chunk, std::stop_token stop);

}  // namespace pemo::updater
