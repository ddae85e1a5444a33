// The program's folders under the XDG base directories, named after its identifier.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/host.hpp"

namespace pemo::platform::gtk {

// $XDG_DATA_HOME/<identifier> (created, owner-only), the roaming and the local application data.
[[nodiscard]] Result<std::filesystem::path> xdg_app_data_dir(std::string_view identifier);
// $XDG_CACHE_HOME/<identifier> (created, owner-only).
[[nodiscard]] Result<std::filesystem::path> xdg_cache_dir(std::string_view identifier);
// $XDG_CONFIG_HOME/autostart
[[nodiscard]] std::filesystem::path xdg_autostart_dir();
// Where the program's largest icon is kept for the desktop entries that name it: the user's own
// hicolor theme, under the identifier.
[[nodiscard]] std::filesystem::path xdg_icon_file(std::string_view identifier);

}  // namespace pemo::platform::gtk
