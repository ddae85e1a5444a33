#include "updater/update_endpoints.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/unicode.hpp"
#include "updater/update_hosting.hpp"

namespace pemo::updater {

namespace {

using core::unicode::to_ascii_lower;
using core::unicode::trim;

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kChannelManifestSuffix = "/updates/latest-{{channel}}.json";

std::string_view channel_word(ReleaseChannel channel) { return core::json::spelling_of(channel); }

std::string join(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

std::string project_manifest(const UpdateHosting& hosting, std::string_view channel) {
  return join(hosting.project_page_url, "/updates/latest-") + std::string(channel) + ".json";
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

UpdateHosting hosting_under_origin(std::string_view origin) {
  return {join(origin, "/project"),
          join(origin, "/repo"),
          join(origin, "/host/"),
          {join(origin, "/mirror-a/"), join(origin, "/mirror-b/")}};
}

std::string updater_user_agent() {
  return "PemoDeskBuddy/" + std::string(kCurrentVersion) + " (" + std::string(kPlatformKey) + ")";
}

std::optional<std::string> process_environment(std::string_view name) {
  // The program sets its environment only at entry, before any thread starts, so reading it
  // from any thread later is safe.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool is_https_url(std::string_view text) { return to_ascii_lower(trim(text)).starts_with(kHttps); }

std::optional<std::string> normalise_endpoint(std::string_view text) {
  auto endpoint = trim(text);
  while (endpoint.ends_with('/')) endpoint.remove_suffix(1);
  if (endpoint.empty() || !is_https_url(endpoint)) return std::nullopt;
  const auto before_query = to_ascii_lower(endpoint.substr(0, endpoint.find('?')));
  if (before_query.size() >= 5 && before_query.ends_with(".json")) return std::string(endpoint);
  if (endpoint.find("{{") != std::string_view::npos) return std::string(endpoint);
  return join(endpoint, kChannelManifestSuffix);
}

void push_unique_url(std::vector<std::string>& list, std::optional<std::string> url) {
  if (!url || url->empty() || std::find(list.begin(), list.end(), *url) != list.end()) return;
  list.push_back(std::move(*url));
}

std::pair<std::string, std::string> release_manifest_urls(const UpdateHosting& hosting, ReleaseChannel channel) {
  const auto base = join(hosting.release_repository_url, "/releases");
  if (channel == ReleaseChannel::beta) {
    return {base + "/download/channel-beta/latest-beta.json", base + "/latest/download/latest-stable.json"};
  }
  return {base + "/latest/download/latest-stable.json", base + "/latest/download/latest.json"};
}

std::vector<std::string> default_update_endpoints(const UpdateHosting& hosting, ReleaseChannel channel) {
  const auto [first, second] = release_manifest_urls(hosting, channel);
  const auto& [m1, m2] = hosting.download_mirror_prefixes;
  const auto stable_page = project_manifest(hosting, "stable");
  if (channel == ReleaseChannel::beta) {
    return {project_manifest(hosting, "beta"), join(m1, first), join(m2, first), first, stable_page, second};
  }
  return {stable_page, join(m1, first), join(m2, first), first, second};
}

std::vector<std::string> update_endpoint_candidates(const UpdateHosting& hosting, ReleaseChannel channel,
                                                    std::string_view custom_endpoint, const EnvLookup& env) {
  std::vector<std::string> list;
  push_unique_url(list, normalise_endpoint(custom_endpoint));
  for (const auto name : {kPrimaryEndpointVariable, kFallbackEndpointVariable}) {
    const auto value = env(name);
    if (!value || !core::unicode::is_valid_utf8(*value) || core::unicode::is_blank(*value)) continue;
    push_unique_url(list, normalise_endpoint(*value));
  }
  for (auto& entry : default_update_endpoints(hosting, channel)) push_unique_url(list, std::move(entry));
  return list;
}

std::pair<std::string, std::string> primary_and_fallback_endpoint(const UpdateHosting& hosting, ReleaseChannel channel,
                                                                  std::string_view custom_endpoint,
                                                                  const EnvLookup& env) {
  auto list = update_endpoint_candidates(hosting, channel, custom_endpoint, env);
  list.resize(std::max<std::size_t>(list.size(), 2));
  return {std::move(list[0]), std::move(list[1])};
}

std::string expand_endpoint_template(std::string_view endpoint, std::string_view target, std::string_view arch,
                                     std::string_view version, ReleaseChannel channel) {
  std::string out(endpoint);
  replace_all(out, "{{target}}", target);
  replace_all(out, "{{arch}}", arch);
  replace_all(out, "{{current_version}}", version);
  replace_all(out, "{{channel}}", channel_word(channel));
  return out;
}

std::optional<std::string> https_origin(std::string_view url) {
  const auto lowered = to_ascii_lower(trim(url));
  if (!lowered.starts_with(kHttps)) return std::nullopt;
  const auto rest = std::string_view(lowered).substr(kHttps.size());
  const auto authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  return join(kHttps, authority) + "/";
}

bool is_trusted_download_url(const UpdateHosting& hosting, std::string_view url, std::string_view endpoint) {
  if (!is_https_url(url)) return false;
  if (is_first_party_url(hosting, url)) return true;
  const auto lowered_endpoint = to_ascii_lower(trim(endpoint));
  const auto under = [&](std::string_view prefix) { return lowered_endpoint.starts_with(prefix); };
  const auto& mirrors = hosting.download_mirror_prefixes;
  if (std::any_of(mirrors.begin(), mirrors.end(), under) || under(hosting.release_host_root)) {
    return false;
  }
  const auto url_origin = https_origin(url);
  const auto endpoint_origin = https_origin(endpoint);
  return url_origin && endpoint_origin && *url_origin == *endpoint_origin;
}

bool is_first_party_url(const UpdateHosting& hosting, std::string_view url) {
  const auto lowered = to_ascii_lower(trim(url));
  return lowered.starts_with(join(hosting.release_repository_url, "/")) ||
         lowered.starts_with(join(hosting.project_page_url, "/"));
}

}  // namespace pemo::updater
