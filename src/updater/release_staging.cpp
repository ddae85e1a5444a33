#include "updater/release_staging.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace pemo::updater {

namespace {

constexpr unsigned kMaxClashes = 1000;
constexpr unsigned kMaxTempNames = 1000;

std::unexpected<std::string> system_error(int error) { return std::unexpected(std::system_category().message(error)); }

// The folder must be ours, and reachable by us alone.
std::expected<void, std::string> make_private(const core::OwnFolder& folder) {
  struct stat info {};
  if (::fstat(folder.fd(), &info) != 0) return system_error(errno);
  if (info.st_uid != ::geteuid()) return system_error(EPERM);
  if ((info.st_mode & 07777U) != 0700U && ::fchmod(folder.fd(), 0700) != 0) return system_error(errno);
  return {};
}

bool write_all(int fd, std::string_view bytes) {
  errno = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::expected<core::OwnFolder, std::string> open_folder(const std::optional<std::filesystem::path>& local_data_dir) {
  if (!local_data_dir) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(kStagingFolderName) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return system_error(errno);
    auto fresh = core::OwnFolder::open(pattern);
    if (!fresh) return std::unexpected(std::move(fresh.error().text));
    return std::move(*fresh);
  }
  auto local = core::OwnFolder::open(*local_data_dir, core::FolderCreation::create);
  if (!local) return std::unexpected(std::move(local.error().text));
  auto staging = local->subfolder(kStagingFolderName, core::FolderCreation::create);
  if (!staging) return std::unexpected(std::move(staging.error().text));
  return std::move(*staging);
}

}  // namespace

std::string staged_file_name(std::uint64_t wall_ms, unsigned clash) {
  auto name = "verified_release_" + std::to_string(wall_ms);
  if (clash > 0) name += "-" + std::to_string(clash);
  return name + ".setup.run";
}

std::string next_download_temp_name() {
  static std::atomic<std::uint64_t> counter{0};
  return ".pemo-download-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
}

std::expected<StagingFolder, std::string> StagingFolder::open(
    const std::optional<std::filesystem::path>& local_data_dir) {
  auto folder = open_folder(local_data_dir);
  if (!folder) return std::unexpected(std::move(folder.error()));
  StagingFolder staging(std::move(*folder), !local_data_dir);
  if (auto made = make_private(staging.folder_); !made) return std::unexpected(std::move(made.error()));
  return staging;
}

StagingFolder::~StagingFolder() {
  // Only an empty folder goes: one with a staged installer in it stays.
  if (fresh_ && folder_.fd() >= 0) ::rmdir(folder_.path().c_str());
}

std::expected<PackageFile, std::string> PackageFile::create(const StagingFolder& staging) {
  const auto& folder = staging.folder();
  for (unsigned attempt = 0; attempt < kMaxTempNames; ++attempt) {
    auto name = next_download_temp_name();
    core::UniqueFd fd(::openat(folder.fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.valid()) return PackageFile(folder, std::move(name), std::move(fd));
    if (errno != EEXIST) return system_error(errno);
  }
  return system_error(EEXIST);
}

PackageFile::PackageFile(PackageFile&& other) noexcept
    : folder_(other.folder_), name_(std::move(other.name_)), fd_(std::move(other.fd_)), size_(other.size_) {
  other.name_.clear();
}

PackageFile::~PackageFile() {
  if (!name_.empty()) ::unlinkat(folder_->fd(), name_.c_str(), 0);
}

std::expected<void, std::string> PackageFile::append(std::string_view bytes) {
  if (!write_all(fd_.get(), bytes)) return system_error(errno != 0 ? errno : EIO);
  size_ += bytes.size();
  return {};
}

PackageFile::Mapping::Mapping(Mapping&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

PackageFile::Mapping::~Mapping() {
  if (size_ > 0) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

std::expected<PackageFile::Mapping, std::string> PackageFile::map() const {
  if (size_ == 0) return Mapping(nullptr, 0);
  void* data = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_.get(), 0);
  if (data == MAP_FAILED) return system_error(errno);
  return Mapping(static_cast<const std::uint8_t*>(data), size_);
}

std::expected<std::filesystem::path, std::string> PackageFile::stage(std::uint64_t wall_ms) {
  // The mode asked for at creation is cut by the umask; the installer must be executable.
  if (::fchmod(fd_.get(), 0700) != 0) return system_error(errno);
  (void)::fsync(fd_.get());  // a failed flush leaves the file as the system has it
  // Closed before it gets its name: a file this process still holds open for writing cannot be
  // started ("Text file busy").
  if (fd_.close_now() != 0) return system_error(errno);
  // linkat never replaces: an earlier file or a link planted under the name is skipped.
  for (unsigned clash = 0; clash < kMaxClashes; ++clash) {
    auto name = staged_file_name(wall_ms, clash);
    if (::linkat(folder_->fd(), name_.c_str(), folder_->fd(), name.c_str(), 0) == 0) {
      ::unlinkat(folder_->fd(), name_.c_str(), 0);
      name_.clear();
      return folder_->path() / name;
    }
    if (errno != EEXIST) return system_error(errno);
  }
  return system_error(EEXIST);
}

}  // namespace pemo::updater
