// The release manifest as a manifest endpoint serves it (`WireManifest`), read from its JSON
// text. A field may come under its key or its alias, but only once: a repeat, also of a key and
// its alias, makes the manifest unreadable rather than letting one copy win unnoticed.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemo::updater {

struct PlatformAsset {
  std::string url;
  std::string signature;
  std::vector<std::string> fallback_urls;
  bool operator==(const PlatformAsset&) const = default;
};

struct WireManifest {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::optional<std::string> url;
  std::optional<std::string> signature;
  std::vector<std::string> fallback_urls;
  std::optional<std::map<std::string, PlatformAsset>> platforms;
  std::optional<bool> mandatory;
  std::optional<bool> rollback;
  std::optional<std::uint8_t> rollout_percentage;
  std::optional<std::string> fallback_browser_url;
};

// The manifest, or the reader's description of the first problem with its line and column.
[[nodiscard]] std::expected<WireManifest, std::string> read_wire_manifest(std::string_view text);

}  // namespace pemo::updater
