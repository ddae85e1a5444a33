#include "updater/manifest_evaluation.hpp"

#include <algorithm>

#include "core/unicode.hpp"
#include "updater/release_manifest.hpp"
#include "updater/update_endpoints.hpp"
#include "updater/update_hosting.hpp"
#include "updater/updater_texts.hpp"
#include "updater/version.hpp"

namespace pemo::updater {

namespace {

using core::unicode::trim;

constexpr std::string_view kDirectivePrefix = "[min_supported:";

struct Download {
  std::string url;
  std::string signature;
  std::vector<std::string> fallback_urls;
};

std::unexpected<std::string> failure(std::string_view prefix, std::string_view detail = {},
                                     std::string_view suffix = {}) {
  return std::unexpected(std::string(prefix) + std::string(detail) + std::string(suffix));
}

const PlatformAsset* platform_asset_universal_fallback(const PlatformAsset* found, std::string_view platform_key,
                                                       const std::map<std::string, PlatformAsset>& platforms) {
  if (found != nullptr) return found;
  if (platform_key != "darwin-x86_64" && platform_key != "darwin-aarch64") return nullptr;
  const auto universal = platforms.find("darwin-universal");
  return universal == platforms.end() ? nullptr : &universal->second;
}

std::expected<Download, std::string> choose_download(const WireManifest& m, std::string_view platform_key) {
  if (m.url && m.signature) return Download{*m.url, *m.signature, m.fallback_urls};
  if (!m.platforms) return failure(texts::kMissingDownload);
  const auto entry = m.platforms->find(std::string(platform_key));
  const auto* asset = platform_asset_universal_fallback(entry == m.platforms->end() ? nullptr : &entry->second,
                                                        platform_key, *m.platforms);
  if (asset == nullptr) return failure(texts::kNoPlatformPackagePrefix, platform_key, texts::kNoPlatformPackageSuffix);
  return Download{asset->url, asset->signature, asset->fallback_urls};
}

std::vector<std::string> accepted_fallbacks(const std::vector<std::string>& given, std::string_view download_url) {
  std::vector<std::string> out;
  for (const auto& url : given) {
    const auto trimmed = trim(url);
    if (trimmed.empty() || trimmed == download_url || !is_https_url(trimmed)) continue;
    if (std::find(out.begin(), out.end(), trimmed) != out.end()) continue;
    out.emplace_back(trimmed);
  }
  return out;
}

// Lines split at "\n", one "\r" before it belonging to the break; a final break ends no line.
std::vector<std::string_view> note_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto lf = text.find('\n');
    auto line = text.substr(0, lf);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

// Offer, no offer or failure once the manifest is read and the installation is in the rollout.
ManifestOutcome offer_for(const WireManifest& m, const ManifestContext& context) {
  const auto current = parse_version_text(context.current_version);
  if (!current) return failure(texts::kInvalidCurrentVersionPrefix, context.current_version);
  const auto version_text = strip_version_prefix(m.version);
  const auto remote = parse_version_text(version_text);
  if (!remote) return failure(texts::kInvalidRemoteVersionPrefix, m.version);
  if (remote->pre_release && context.channel != prefs::ReleaseChannel::beta) return std::nullopt;
  const auto order = compare_versions(*remote, *current);
  const bool is_rollback = context.rollback_permitted && m.rollback.value_or(false) && order < 0;
  if (order <= 0 && !is_rollback) return std::nullopt;

  auto download = choose_download(m, context.platform_key);
  if (!download) return std::unexpected(std::move(download.error()));
  const auto url = trim(download->url);
  const auto signature = trim(download->signature);
  if (!is_https_url(url)) return failure(texts::kInsecurePackageUrlPrefix, url);
  if (signature.empty()) return failure(texts::kMissingSignature);

  AppUpdateInfo offer;
  offer.version = std::string(version_text);
  offer.current_version = std::string(context.current_version);
  auto cleaned = extract_min_supported_note(m.notes.value_or(""));
  offer.notes = std::move(cleaned.notes);
  offer.min_supported_version = std::move(cleaned.min_supported_version);
  offer.pub_date = m.pub_date;
  offer.download_url = std::string(url);
  offer.fallback_urls = accepted_fallbacks(download->fallback_urls, url);
  mirror_download_urls(context.hosting, offer.download_url, offer.fallback_urls);
  offer.signature = std::string(signature);
  const bool below_minimum =
      offer.min_supported_version && is_version_below(*current, *parse_version_text(*offer.min_supported_version));
  offer.mandatory = m.mandatory.value_or(false) || is_rollback || below_minimum;
  offer.is_rollback = is_rollback;
  offer.channel = context.channel;
  offer.endpoint_used = std::string(context.endpoint);
  offer.fallback_browser_url = keep_trusted_url(context.hosting, m.fallback_browser_url, context.endpoint)
                                   .value_or(context.hosting.project_page_url + "/#download");
  return offer;
}

}  // namespace

ManifestOutcome evaluate_update_manifest(std::string_view body, const ManifestContext& context) {
  const auto manifest = read_wire_manifest(body);
  if (!manifest) return failure(texts::kManifestJsonPrefix, manifest.error());
  if (const auto percentage = manifest->rollout_percentage) {
    if (*percentage == 0) return std::nullopt;
    if (*percentage < 100 && context.rollout_bucket >= *percentage) return std::nullopt;
  }
  return offer_for(*manifest, context);
}

CleanedNotes extract_min_supported_note(std::string_view notes) {
  CleanedNotes out;
  std::string kept;
  bool first = true;
  const auto keep = [&](std::string_view line) {
    if (!first) kept += '\n';
    kept += line;
    first = false;
  };
  for (const auto line : note_lines(notes)) {
    const auto trimmed = trim(line);
    const auto close =
        trimmed.starts_with(kDirectivePrefix) ? trimmed.find(']', kDirectivePrefix.size()) : std::string_view::npos;
    if (close == std::string_view::npos) {
      keep(line);
      continue;
    }
    const auto version = strip_version_prefix(trimmed.substr(kDirectivePrefix.size(), close - kDirectivePrefix.size()));
    if (parse_version_text(version)) out.min_supported_version = std::string(version);
    if (const auto rest = trim(trimmed.substr(close + 1)); !rest.empty()) keep(rest);
  }
  out.notes = std::string(trim(kept));
  return out;
}

void mirror_download_urls(const UpdateHosting& hosting, std::string_view download_url,
                          std::vector<std::string>& fallback_urls) {
  const std::string_view root = hosting.release_host_root;
  std::vector<std::string> sources;
  if (download_url.starts_with(root)) sources.emplace_back(download_url);
  for (const auto& url : fallback_urls) {
    if (url.starts_with(root) && std::find(sources.begin(), sources.end(), url) == sources.end()) {
      sources.push_back(url);
    }
  }
  for (const auto& source : sources) {
    for (const auto& prefix : hosting.download_mirror_prefixes) {
      auto copy = prefix + source;
      if (copy == download_url || std::find(fallback_urls.begin(), fallback_urls.end(), copy) != fallback_urls.end()) {
        continue;
      }
      fallback_urls.push_back(std::move(copy));
    }
  }
}

std::optional<std::string> keep_trusted_url(const UpdateHosting& hosting, const std::optional<std::string>& url,
                                            std::string_view endpoint) {
  if (!url || !is_trusted_download_url(hosting, *url, endpoint)) return std::nullopt;
  return url;
}

}  // namespace pemo::updater
