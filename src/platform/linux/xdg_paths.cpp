#include "xdg_paths.hpp"

#include <glib.h>

namespace pemo::platform::gtk {
namespace {

Result<std::filesystem::path> ensure(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected("cannot create " + dir.string() + ": " + ec.message());
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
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

}  // namespace pemo::platform::gtk
