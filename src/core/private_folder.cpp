#include "core/private_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace pemo::core {

std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return std::unexpected(std::string(std::strerror(errno)));
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return std::unexpected(std::string(std::strerror(errno)));
  if (!S_ISDIR(st.st_mode)) return std::unexpected(std::string(std::strerror(ENOTDIR)));
  return {};
}

std::expected<void, std::string> create_own_subfolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0) return {};
  if (errno != EEXIST) return std::unexpected(std::string(std::strerror(errno)));
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return std::unexpected(std::string(std::strerror(errno)));
  if (S_ISLNK(st.st_mode)) return std::unexpected(std::string("a link is in the folder's place"));
  if (!S_ISDIR(st.st_mode)) return std::unexpected(std::string(std::strerror(ENOTDIR)));
  if (st.st_uid != ::geteuid()) return std::unexpected(std::string("the folder belongs to another user"));
  return {};
}

}  // namespace pemo::core
