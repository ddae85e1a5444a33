// Where release manifests are looked for, in order (the user's endpoint, two environment
// overrides, the built-in defaults of the channel), and which URLs a manifest may name.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "prefs/user_preferences.hpp"
#include "updater/update_hosting.hpp"

namespace pemo::updater {

using prefs::ReleaseChannel;

inline constexpr std::string_view kPrimaryEndpointVariable = "PEMO_UPDATE_PRIMARY_ENDPOINT";
inline constexpr std::string_view kFallbackEndpointVariable = "PEMO_UPDATE_FALLBACK_ENDPOINT";

// Reads one environment variable (nothing when unset). Called anew on every use, so a changed
// variable counts from the next check on; tests pass their own.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;
[[nodiscard]] std::optional<std::string> process_environment(std::string_view name);

[[nodiscard]] std::optional<std::string> normalise_endpoint(std::string_view text);
void push_unique_url(std::vector<std::string>& list, std::optional<std::string> url);
// Ordered, no empty entry, no two equal entries; placeholders are kept for expansion per request.
[[nodiscard]] std::vector<std::string> update_endpoint_candidates(const UpdateHosting& hosting, ReleaseChannel channel,
                                                                  std::string_view custom_endpoint,
                                                                  const EnvLookup& env);
[[nodiscard]] std::vector<std::string> default_update_endpoints(const UpdateHosting& hosting, ReleaseChannel channel);
[[nodiscard]] std::pair<std::string, std::string> release_manifest_urls(const UpdateHosting& hosting,
                                                                        ReleaseChannel channel);
// The first and second candidates, "" where missing.
[[nodiscard]] std::pair<std::string, std::string> primary_and_fallback_endpoint(const UpdateHosting& hosting,
                                                                                ReleaseChannel channel,
                                                                                std::string_view custom_endpoint,
                                                                                const EnvLookup& env);
[[nodiscard]] std::string expand_endpoint_template(std::string_view endpoint, std::string_view target,
                                                   std::string_view arch, std::string_view version,
                                                   ReleaseChannel channel);

[[nodiscard]] bool is_https_url(std::string_view text);
// "https://" + authority + "/", lower-cased; nothing for other schemes, an empty authority or
// one with user information.
[[nodiscard]] std::optional<std::string> https_origin(std::string_view url);
// May a manifest fetched from `endpoint` name `url` as a page to open?
[[nodiscard]] bool is_trusted_download_url(const UpdateHosting& hosting, std::string_view url,
                                           std::string_view endpoint);
// Under the project pages or the release repository. Only manifests fetched from there may ask
// for a rollback, so a mirror or a third-party endpoint cannot push an old signed release.
[[nodiscard]] bool is_first_party_url(const UpdateHosting& hosting, std::string_view url);

}  // namespace pemo::updater
