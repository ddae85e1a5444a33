#include "xdg_paths.hpp"

#include <glib.h>

#include "core/private_folder.hpp"

namespace pemo::platform::gtk {
namespace {

Result<std::filesystem::path> ensure(const std::filesystem::path& dir) {
  // New folders hold the settings and the key vault: the user's alone. An existing folder keeps
  // the mode the user gave it.
  if (auto made = core::create_private_folders(dir); !made) {
    return std::unexpected("cannot create " + dir.string() + ": " + made.error());
  }
  return dir;
}

}  // namespace

Result<std::filesystem::path> xdg_app_data_dir(std::string_view identifier) {
  return ensure(std::filesystem::path(g_get_user_data_dir()) / identifier);
}

Result<std::filesystem::path> xdg_cache_dir(std::string_view identifier) {
  return ensure(std::filesystem::path(g_get_user_cache_dir()) / identifier);
}

std::filesystem::path xdg_autostart_dir() { return std::filesystem::path(g_get_user_config_dir()) / "autostart"; }

std::filesystem::path xdg_icon_file(std::string_view identifier) {
  return std::filesystem::path(g_get_user_data_dir()) / "icons/hicolor/256x256/apps" /
         (std::string(identifier) + ".png");
}

}  // namespace pemo::platform::gtk
