// The install of an update offer (`download_and_install_update`): only an offer this run's own
// checks produced; its sources walked in order through two clients (the system's proxies, then
// direct); the package streamed into a private staging file under a cap, verified against the
// signing key, named as the installer, started silently with "/S", and the program ended 650 ms
// later.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "platform/process_launcher.hpp"
#include "updater/app_update_info.hpp"
#include "updater/install_records.hpp"
#include "updater/offer_ledger.hpp"
#include "updater/package_download.hpp"
#include "updater/release_access.hpp"

namespace pemo::updater {

inline constexpr std::uint64_t kExitAfterLaunchMs = 650;
inline constexpr std::string_view kSilentInstallArgument = "/S";

struct InstallLimits {
  std::chrono::milliseconds connect{8'000};
  std::chrono::milliseconds total{240'000};  // connection, response and the whole body
  std::uint64_t package_cap = kMaxPackageBytes;
  long max_redirects = 5;  // https only
};

struct InstallEnvironment {
  const ReleaseAccess& access;
  const core::Clock& clock;  // the staged file's name, and the HTTP clients' waits
  std::stop_token stop;      // ends a download at once (the application is stopping)
  OfferLedger& offers;
  platform::ProcessLauncher& launcher;
  std::optional<std::filesystem::path> local_data_dir;  // none: a fresh private temporary folder
  std::optional<std::filesystem::path> bundle;          // app_bundle_location()
  ProgressSink progress;                                // `pemo://update-progress`
  std::function<void()> exit_after_launch;              // schedules the end of the program
  InstallLimits limits;
};

// The offer's download URL (trimmed, kept even when empty), then its fallbacks (trimmed; empty
// ones and repeats left out).
[[nodiscard]] std::vector<std::string> download_sources(const AppUpdateInfo& offer);

[[nodiscard]] UpdateInstallResult download_and_install_update(const AppUpdateInfo& offer,
                                                              const InstallEnvironment& env);

}  // namespace pemo::updater
