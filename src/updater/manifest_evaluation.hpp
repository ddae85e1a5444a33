// Turns a fetched release manifest into an update offer for this installation, no offer, or a
// failure text: staged rollout, version order, channel and rollback rules, the choice of package
// and signature, fallback and mirror downloads, the minimum-supported note and the manual page.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "prefs/user_preferences.hpp"
#include "updater/app_update_info.hpp"
#include "updater/update_hosting.hpp"

namespace pemo::updater {

struct ManifestContext {
  std::string_view current_version;  // kCurrentVersion
  std::string_view platform_key;     // kPlatformKey
  prefs::ReleaseChannel channel = prefs::ReleaseChannel::stable;
  std::uint8_t rollout_bucket = 0;  // 0..99
  // Whether the manifest may offer a lower version; the update check passes
  // is_first_party_url(hosting, endpoint), never true for a mirror or a third-party endpoint.
  bool rollback_permitted = false;
  std::string_view endpoint;  // the manifest URL that answered, placeholders expanded
  UpdateHosting hosting;      // the release-hosting addresses of the run
};

// An offer, nothing (value without an offer), or a failure text (Chinese only).
using ManifestOutcome = std::expected<std::optional<AppUpdateInfo>, std::string>;

[[nodiscard]] ManifestOutcome evaluate_update_manifest(std::string_view body, const ManifestContext& context);

struct CleanedNotes {
  std::string notes;
  std::optional<std::string> min_supported_version;
};
// Takes "[min_supported: x.y.z] rest" lines out of release notes; the last valid one counts.
[[nodiscard]] CleanedNotes extract_min_supported_note(std::string_view notes);

// Appends the mirror copies of every release-hosted source (the download, then the fallbacks).
void mirror_download_urls(const UpdateHosting& hosting, std::string_view download_url,
                          std::vector<std::string>& fallback_urls);

// The URL unchanged when a manifest from `endpoint` may name it, else nothing.
[[nodiscard]] std::optional<std::string> keep_trusted_url(const UpdateHosting& hosting,
                                                          const std::optional<std::string>& url,
                                                          std::string_view endpoint);

}  // namespace pemo::updater
