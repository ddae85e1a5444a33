#include "updater/app_updater.hpp"

#include <algorithm>

#include "core/unicode.hpp"
#include "updater/client_pair.hpp"
#include "updater/install_location.hpp"
#include "updater/minisign_verify.hpp"
#include "updater/release_staging.hpp"
#include "updater/updater_public_key.hpp"
#include "updater/updater_texts.hpp"

namespace pemo::updater {

namespace {

void report(const InstallEnvironment& env, const UpdateProgress& progress) {
  if (env.progress) env.progress(progress);
}

UpdateInstallResult failure_result(std::string fallback_browser_url, InstallFailure failure) {
  UpdateInstallResult result;
  result.fallback_browser_url = std::move(fallback_browser_url);
  result.error_code = std::move(failure.code);
  result.message = std::move(failure.message);
  return result;
}

UpdateInstallResult given_up(const AppUpdateInfo& offer, const InstallEnvironment& env, InstallFailure failure) {
  report(env, {InstallPhase::error, 0, std::nullopt, std::nullopt});
  return failure_result(offer.fallback_browser_url, std::move(failure));
}

InstallFailure staging_failure(std::string text) { return {std::string(texts::kStagingIoErrorCode), std::move(text)}; }

// One download attempt into a fresh staging file of its own.
std::expected<PackageFile, InstallFailure> download_once(const std::string& source, net::Client& client,
                                                         const StagingFolder& staging, const InstallEnvironment& env) {
  auto file = PackageFile::create(staging);
  if (!file) return std::unexpected(staging_failure(std::move(file.error())));
  const auto sink = [&file](std::string_view chunk) { return file->append(chunk); };
  auto size = download_update_package(source, client, env.limits.package_cap, env.progress, sink, env.stop);
  if (!size) return std::unexpected(std::move(size.error()));
  return std::move(*file);
}

std::expected<PackageFile, InstallFailure> download(const std::string& source, ClientPair& clients,
                                                    const StagingFolder& staging, const InstallEnvironment& env) {
  auto package = download_once(source, clients.proxied, staging, env);
  if (package || !clients.direct) return package;
  return download_once(source, *clients.direct, staging, env);
}

std::expected<std::filesystem::path, InstallFailure> verify_and_stage_update_package(PackageFile& package,
                                                                                     const AppUpdateInfo& offer,
                                                                                     const std::string& key_text,
                                                                                     const InstallEnvironment& env) {
  report(env, {InstallPhase::verifying, package.size(), package.size(), 100});
  {
    const auto bytes = package.map();
    if (!bytes) return std::unexpected(staging_failure(bytes.error()));
    if (const auto checked = verify_update_signature(key_text, offer.signature, bytes->bytes()); !checked) {
      return std::unexpected(InstallFailure{std::string(texts::kSignatureInvalidCode),
                                            std::string(signature_failure_message(checked.error()))});
    }
  }
  auto staged = package.stage(env.clock.wall_ms());
  if (!staged) return std::unexpected(staging_failure(std::move(staged.error())));
  return std::move(*staged);
}

UpdateInstallResult launch(const AppUpdateInfo& offer, const std::filesystem::path& staged,
                           const InstallEnvironment& env) {
  report(env, {InstallPhase::done, 0, std::nullopt, 100});
  const auto path_text = core::unicode::to_valid_utf8(staged.string());
  if (auto started = env.launcher.launch_detached(staged, {std::string(kSilentInstallArgument)}); !started) {
    auto result = failure_result(
        offer.fallback_browser_url,
        {std::string(texts::kLaunchFailedCode), std::string(texts::kLaunchFailedPrefix) + started.error()});
    result.staged_path = path_text;
    return result;
  }
  if (env.exit_after_launch) env.exit_after_launch();
  UpdateInstallResult result;
  result.ok = true;
  result.installed_version = offer.version;
  result.staged_path = path_text;
  result.requires_manual_download = false;
  result.message = "v" + offer.version + std::string(texts::kInstallStartedSuffix);
  return result;
}

}  // namespace

std::vector<std::string> download_sources(const AppUpdateInfo& offer) {
  std::vector<std::string> sources{std::string(core::unicode::trim(offer.download_url))};
  for (const auto& url : offer.fallback_urls) {
    const auto trimmed = core::unicode::trim(url);
    if (trimmed.empty() || std::find(sources.begin(), sources.end(), trimmed) != sources.end()) continue;
    sources.emplace_back(trimmed);
  }
  return sources;
}

UpdateInstallResult download_and_install_update(const AppUpdateInfo& offer, const InstallEnvironment& env) {
  if (!env.offers.knows(offer)) {
    return failure_result(env.access.hosting.project_page_url + "/#download",
                          {std::string(texts::kOfferUnknownCode), std::string(texts::kOfferUnknown)});
  }
  const auto key_text = updater_public_key_text(env.access.env);
  if (!can_write_install_location(env.bundle)) {
    return failure_result(offer.fallback_browser_url,
                          {std::string(texts::kPermissionDeniedCode), std::string(texts::kPermissionDenied)});
  }
  const auto sources = download_sources(offer);
  // Client A follows the system's proxies, client B connects directly.
  auto clients = build_client_pair(env.access, {env.limits.connect, {}, {}, env.limits.total}, env.limits.max_redirects,
                                   env.clock);
  if (!clients) return given_up(offer, env, {std::string(texts::kHttpClientErrorCode), std::move(clients.error())});
  // Packages stream into the staging folder, so it must be there before the first byte.
  auto staging = StagingFolder::open(env.local_data_dir);
  if (!staging) return given_up(offer, env, staging_failure(std::move(staging.error())));
  InstallFailure last;
  for (const auto& source : sources) {
    auto package = download(source, *clients, *staging, env);
    if (!package) {
      last = std::move(package.error());
      continue;
    }
    auto staged = verify_and_stage_update_package(*package, offer, key_text, env);
    if (!staged) {
      last = std::move(staged.error());
      continue;
    }
    return launch(offer, *staged, env);
  }
  return given_up(offer, env, std::move(last));
}

}  // namespace pemo::updater
