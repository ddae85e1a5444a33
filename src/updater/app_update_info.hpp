// The update offer: what the pages show of an available release and hand back, unchanged, to
// install it. Written and read here in both JSON forms (object by key, array by position).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json_record.hpp"
#include "prefs/user_preferences.hpp"

namespace pemo::updater {

struct AppUpdateInfo {
  std::string version;  // as the manifest gave it, without surrounding space and leading "v"
  std::string current_version;
  std::string notes;  // without the minimum-supported directive
  std::optional<std::string> pub_date;
  std::string download_url;
  std::vector<std::string> fallback_urls;  // mirror copies last
  std::string signature;                   // never empty
  bool mandatory = false;
  std::optional<std::string> min_supported_version;
  bool is_rollback = false;
  prefs::ReleaseChannel channel = prefs::ReleaseChannel::stable;
  std::string endpoint_used;
  std::string fallback_browser_url;  // never empty
  bool operator==(const AppUpdateInfo&) const = default;
};

// Either form; any other JSON value is the wrong type for "struct AppUpdateInfo".
const core::json::RecordFields<AppUpdateInfo>& describe(std::type_identity<AppUpdateInfo>);

}  // namespace pemo::updater
