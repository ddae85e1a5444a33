#include "updater/release_staging.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/private_folder.hpp"
#include "core/unique_fd.hpp"

namespace pemo::updater {

namespace {

constexpr unsigned kMaxClashes = 1000;

std::unexpected<std::string> system_error(int error) { return std::unexpected(std::system_category().message(error)); }

struct StagingFolder {
  std::filesystem::path path;
  core::UniqueFd fd;
};

// Opens the folder itself, never what a link there points to, and makes sure it is ours and
// reachable by us alone.
std::expected<StagingFolder, std::string> open_private_folder(std::filesystem::path path) {
  core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return system_error(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return system_error(errno);
  if (info.st_uid != ::geteuid()) return system_error(EPERM);
  if ((info.st_mode & 07777U) != 0700U && ::fchmod(fd.get(), 0700) != 0) return system_error(errno);
  return StagingFolder{std::move(path), std::move(fd)};
}

std::expected<StagingFolder, std::string> staging_folder(const std::optional<std::filesystem::path>& local_data_dir) {
  if (!local_data_dir) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(kStagingFolderName) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return system_error(errno);
    return open_private_folder(pattern);
  }
  if (auto made = core::create_private_folders(*local_data_dir); !made) return std::unexpected(made.error());
  auto path = *local_data_dir / kStagingFolderName;
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return system_error(errno);
  return open_private_folder(std::move(path));
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  errno = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// A new file under a name nothing holds yet: O_EXCL also refuses a link planted there.
std::expected<std::pair<std::string, core::UniqueFd>, std::string> create_new_file(const StagingFolder& folder,
                                                                                   std::uint64_t wall_ms) {
  for (unsigned clash = 0; clash < kMaxClashes; ++clash) {
    auto name = staged_file_name(wall_ms, clash);
    core::UniqueFd fd(
        ::openat(folder.fd.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (fd.valid()) return std::pair{std::move(name), std::move(fd)};
    if (errno != EEXIST) return system_error(errno);
  }
  return system_error(EEXIST);
}

}  // namespace

std::string staged_file_name(std::uint64_t wall_ms, unsigned clash) {
  auto name = "verified_release_" + std::to_string(wall_ms);
  if (clash > 0) name += "-" + std::to_string(clash);
  return name + ".setup.run";
}

std::expected<std::filesystem::path, std::string> stage_verified_package(
    std::span<const std::uint8_t> package, const std::optional<std::filesystem::path>& local_data_dir,
    std::uint64_t wall_ms) {
  auto folder = staging_folder(local_data_dir);
  if (!folder) return std::unexpected(std::move(folder.error()));
  auto created = create_new_file(*folder, wall_ms);
  if (!created) return std::unexpected(std::move(created.error()));
  auto& [name, fd] = *created;
  // The mode asked for at creation is cut by the umask; the installer must be executable.
  int error = 0;
  if (::fchmod(fd.get(), 0700) != 0 || !write_all(fd.get(), package)) {
    error = errno != 0 ? errno : EIO;
  } else {
    (void)::fsync(fd.get());  // a failed flush leaves the file as the system has it
    if (fd.close_now() != 0) error = errno;
  }
  if (error != 0) {
    ::unlinkat(folder->fd.get(), name.c_str(), 0);
    return system_error(error);
  }
  return folder->path / name;
}

}  // namespace pemo::updater
