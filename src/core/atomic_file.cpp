#include "core/atomic_file.hpp"

#include "core/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace pemo::core {

namespace {

std::string system_error(std::string_view step) { return std::string(step) + ": " + std::strerror(errno); }

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error("write"));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, std::string> sync_folder(const std::filesystem::path& folder) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return std::unexpected(system_error("open folder"));
  if (::fsync(dir.get()) != 0) return std::unexpected(system_error("sync folder"));
  return {};
}

}  // namespace

std::string default_temp_name(std::string_view target_name, unsigned attempt) {
  return "." + std::string(target_name) + "." + std::to_string(attempt) + ".tmp";
}

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                       const AtomicWriteOptions& options) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::string target_name = target.filename().string();
  for (unsigned attempt = 0; attempt < options.max_attempts; ++attempt) {
    const std::filesystem::path temp = folder / options.temp_name(target_name, attempt);
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(system_error("create temporary file"));
    }
    auto fail = [&](std::string message) -> std::expected<void, std::string> {
      ::unlink(temp.c_str());
      return std::unexpected(std::move(message));
    };
    if (auto w = write_all(fd.get(), bytes); !w) return fail(w.error());
    if (::fsync(fd.get()) != 0) return fail(system_error("sync"));
    if (fd.close_now() != 0) return fail(system_error("close"));
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(system_error("rename"));
    return sync_folder(folder);
  }
  return std::unexpected(std::string("create temporary file: every temporary name is taken"));
}

std::expected<UniqueFd, OpenError> open_regular_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    // ELOOP is a symlink refused by O_NOFOLLOW; ENXIO a FIFO with no writer or a socket.
    const bool not_regular = errno == ELOOP || errno == ENXIO;
    if (not_regular) return std::unexpected(OpenError{OpenFailure::not_regular, "not a regular file"});
    return std::unexpected(OpenError{OpenFailure::cannot_open, system_error("open")});
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(OpenError{OpenFailure::not_regular, system_error("stat")});
  if (!S_ISREG(st.st_mode)) return std::unexpected(OpenError{OpenFailure::not_regular, "not a regular file"});
  return fd;
}

std::expected<std::string, std::string> read_file_capped(const std::filesystem::path& path, std::size_t cap) {
  auto fd = open_regular_file(path);
  if (!fd) return std::unexpected(std::move(fd.error().text));
  struct stat st {};
  if (::fstat(fd->get(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > cap) {
    return std::unexpected(std::string("file too large"));
  }
  std::string out;
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd->get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error("read"));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > cap) return std::unexpected(std::string("file too large"));
  }
  return out;
}

}  // namespace pemo::core
