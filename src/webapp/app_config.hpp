// The compiled-in description of the program: who it is, its two windows and which page each
// shows, its icons, the framework operations the pages may call, and the embedded files. Built once
// at start-up and read-only afterwards.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hpp"
#include "webapp/access_list.hpp"
#include "webapp/asset_table.hpp"

namespace pemo::webapp {

inline constexpr std::string_view kProductName = "PemoDeskBuddy";
inline constexpr std::string_view kIdentifier = "com.pemo.deskbuddy";

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build_metadata;
  bool operator==(const SemanticVersion&) const = default;
};

struct PackageInformation {
  std::string name;
  SemanticVersion version;
  std::vector<std::string> authors;
  std::string description;
  std::string short_name;
};

struct AppConfiguration {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<platform::WindowSpec> windows;  // pet, optimizer
  std::string frontend_dist;                  // relative to the configuration folder
  std::vector<std::string> icons;
};

// An icon image as PNG bytes.
struct WindowIcon {
  std::vector<unsigned char> png;
};
// Loads the program's own icon; an error text when there is none.
using IconLoader = std::function<std::expected<WindowIcon, std::string>()>;

// The program's icon at `size` pixels square from the embedded files ("/icons/<n>x<n>.png").
[[nodiscard]] std::expected<WindowIcon, std::string> embedded_icon(const EmbeddedAssetTable& assets, int size);
// X11 has no standard icon size to ask for: the default window icon is the 32-pixel one.
[[nodiscard]] IconLoader default_icon_loader(const EmbeddedAssetTable& assets);
// Every size the embedded files hold (16 to 256 pixels), smallest first; the window manager and
// the panels pick theirs.
[[nodiscard]] std::vector<std::vector<unsigned char>> embedded_icon_list(const EmbeddedAssetTable& assets);

struct AppContext {
  AppConfiguration configuration;
  EmbeddedAssetTable assets;
  std::optional<WindowIcon> default_window_icon;
  PackageInformation package;
  const IpcAccessList* access_list = nullptr;
};

[[nodiscard]] AppConfiguration app_configuration();
[[nodiscard]] PackageInformation package_information();
// The two window definitions in creation order.
[[nodiscard]] std::vector<platform::WindowSpec> window_definitions();

// Assembles the record; a missing icon only costs the default window icon (with one warning line).
[[nodiscard]] AppContext build_app_context(EmbeddedAssetTable assets, const IconLoader& load_icon);

}  // namespace pemo::webapp
