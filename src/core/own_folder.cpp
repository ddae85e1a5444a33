#include "core/own_folder.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/private_folder.hpp"

namespace pemo::core {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::unexpected<FolderError> system_failure(std::string_view step, const std::filesystem::path& path, int error) {
  return std::unexpected(FolderError{error, std::string(step) + " " + path.string() + ": " + std::strerror(error)});
}

// One name directly inside the folder: a slash or a dot name would reach past it.
bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::unexpected<FolderError> invalid_name(std::string_view name) {
  return std::unexpected(FolderError{EINVAL, "not a plain file name: \"" + std::string(name) + "\""});
}

// Why an O_NOFOLLOW open of a folder failed: a link there is named as such (the open reports a
// link as ELOOP, or as ENOTDIR with O_DIRECTORY), anything else by the system's reason.
std::unexpected<FolderError> folder_open_failure(int dir_fd, const char* name, const std::filesystem::path& path,
                                                 int error) {
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    return std::unexpected(FolderError{ELOOP, folder_link_refused_text(path)});
  }
  return system_failure("open folder", path, error);
}

}  // namespace

std::string folder_link_refused_text(const std::filesystem::path& path) {
  return path.string() + " is a symbolic link: nothing is written through it";
}

std::expected<OwnFolder, FolderError> OwnFolder::open(const std::filesystem::path& path, FolderCreation creation) {
  if (creation == FolderCreation::create) {
    if (auto made = create_private_folders(path); !made) return std::unexpected(FolderError{errno, made.error()});
  }
  UniqueFd fd(::open(path.c_str(), kFolderFlags));
  if (!fd.valid()) return folder_open_failure(AT_FDCWD, path.c_str(), path, errno);
  return OwnFolder(path, std::move(fd));
}

std::expected<OwnFolder, FolderError> OwnFolder::subfolder(std::string_view name, FolderCreation creation) const {
  if (!is_plain_name(name)) return invalid_name(name);
  const std::string n(name);
  const auto path = path_ / n;
  if (creation == FolderCreation::create && ::mkdirat(fd(), n.c_str(), 0700) != 0 && errno != EEXIST) {
    return system_failure("create folder", path, errno);
  }
  UniqueFd sub(::openat(fd(), n.c_str(), kFolderFlags));
  if (!sub.valid()) return folder_open_failure(fd(), n.c_str(), path, errno);
  return OwnFolder(path, std::move(sub));
}

std::expected<void, FolderError> OwnFolder::remove_file(std::string_view name) const {
  if (!is_plain_name(name)) return invalid_name(name);
  const std::string n(name);
  if (::unlinkat(fd(), n.c_str(), 0) != 0 && errno != ENOENT) return system_failure("delete", path_ / n, errno);
  return {};
}

std::expected<void, FolderError> OwnFolder::rename_file(std::string_view from, std::string_view to,
                                                        bool replace) const {
  if (!is_plain_name(from)) return invalid_name(from);
  if (!is_plain_name(to)) return invalid_name(to);
  const std::string f(from);
  const std::string t(to);
  if (::renameat2(fd(), f.c_str(), fd(), t.c_str(), replace ? 0U : RENAME_NOREPLACE) != 0) {
    return system_failure("rename", path_ / f, errno);
  }
  return {};
}

}  // namespace pemo::core
