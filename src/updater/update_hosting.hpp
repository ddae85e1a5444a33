// Where this build comes from and what it runs on: the running version, the platform key that
// picks a package from a manifest, and the release-hosting addresses the updater trusts (built
// in, handed to the rules as one record so a test host can stand in for them).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/app_version.hpp"

namespace pemo::updater {

inline constexpr std::string_view kCurrentVersion = core::kAppVersion;

inline constexpr std::string_view kTarget = "linux";
#if defined(__x86_64__)
inline constexpr std::string_view kArch = "x86_64";
inline constexpr std::string_view kPlatformKey = "linux-x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view kArch = "aarch64";
inline constexpr std::string_view kPlatformKey = "linux-aarch64";
#else
#error "no release packages are built for this architecture"
#endif

// The built-in addresses. Lower case, no trailing "/" on the two page addresses.
inline constexpr std::string_view PROJECT_PAGE_URL = "https://pemo-desk.github.io/pemo-desk-buddy";
inline constexpr std::string_view RELEASE_REPOSITORY_URL = "https://github.com/pemo-desk/pemo-desk-buddy";
inline constexpr std::string_view RELEASE_HOST_ROOT = "https://github.com/";
// Put in front of a whole release-download URL, which keeps its own "https://".
inline constexpr std::array<std::string_view, 2> DOWNLOAD_MIRROR_PREFIXES = {"https://mirror-a.pemo-desk.dev/",
                                                                             "https://mirror-b.pemo-desk.dev/"};

// The addresses the endpoint and URL rules use. The composition root hands the record in; the
// default is the built-in one.
struct UpdateHosting {
  std::string project_page_url{PROJECT_PAGE_URL};
  std::string release_repository_url{RELEASE_REPOSITORY_URL};
  std::string release_host_root{RELEASE_HOST_ROOT};
  std::array<std::string, 2> download_mirror_prefixes{std::string(DOWNLOAD_MIRROR_PREFIXES[0]),
                                                      std::string(DOWNLOAD_MIRROR_PREFIXES[1])};
  bool operator==(const UpdateHosting&) const = default;
};

// Every address under one origin ("https://127.0.0.1:8443", no trailing "/"): origin/project,
// origin/repo, origin/host/ and the mirrors origin/mirror-a/ and origin/mirror-b/.
[[nodiscard]] UpdateHosting hosting_under_origin(std::string_view origin);

// "PemoDeskBuddy/{version} ({platform key})", sent with every manifest request.
[[nodiscard]] std::string updater_user_agent();

}  // namespace pemo::updater
