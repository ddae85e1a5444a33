#include "core/atomic_file.hpp"

#include "core/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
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

// Puts the finished temporary file in place under the target's name, both inside `folder`.
std::expected<void, std::string> move_into_place(int folder, const std::string& temp, const std::string& target,
                                                 WriteMode mode) {
  if (mode == WriteMode::replace) {
    if (::renameat(folder, temp.c_str(), folder, target.c_str()) != 0) return std::unexpected(system_error("rename"));
    return {};
  }
  // A second name for the same content: linkat never replaces, so a target that exists, or
  // appeared since the caller looked, keeps its content.
  const bool linked = ::linkat(folder, temp.c_str(), folder, target.c_str(), 0) == 0 || errno == EEXIST;
  std::expected<void, std::string> result;
  if (!linked) result = std::unexpected(system_error("link"));
  ::unlinkat(folder, temp.c_str(), 0);
  return result;
}

// The whole write inside the open folder `folder`: nothing reaches past it, whatever links lie
// under the names involved.
std::expected<void, std::string> write_in_folder(int folder, const std::string& target_name, std::string_view bytes,
                                                 const AtomicWriteOptions& options) {
  if (target_name.empty() || target_name.find('/') != std::string::npos) {
    return std::unexpected("not a plain file name: \"" + target_name + "\"");
  }
  std::string last_error = "create temporary file: no temporary name may be tried";
  for (unsigned attempt = 0; attempt < options.max_attempts; ++attempt) {
    const std::string temp = options.temp_name(target_name, attempt);
    UniqueFd fd(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
      if (errno != EEXIST) return std::unexpected(system_error("create temporary file"));
      last_error = system_error("create temporary file");
      continue;
    }
    auto fail = [&](std::string message) -> std::expected<void, std::string> {
      ::unlinkat(folder, temp.c_str(), 0);
      return std::unexpected(std::move(message));
    };
    if (auto w = write_all(fd.get(), bytes); !w) return fail(w.error());
    if (::fsync(fd.get()) != 0) return fail(system_error("sync"));
    if (fd.close_now() != 0) return fail(system_error("close"));
    if (auto placed = move_into_place(folder, temp, target_name, options.mode); !placed) return fail(placed.error());
    if (::fsync(folder) != 0) return std::unexpected(system_error("sync folder"));
    return {};
  }
  return std::unexpected(std::move(last_error));
}

}  // namespace

std::string default_temp_name(std::string_view target_name, unsigned attempt) {
  return "." + std::string(target_name) + "." + std::to_string(attempt) + ".tmp";
}

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                       const AtomicWriteOptions& options) {
  auto folder = OwnFolder::open(target.has_parent_path() ? target.parent_path() : ".");
  if (!folder) return std::unexpected(std::move(folder.error().text));
  return write_in_folder(folder->fd(), target.filename().string(), bytes, options);
}

std::expected<void, std::string> write_file_atomically(const OwnFolder& folder, std::string_view name,
                                                       std::string_view bytes, const AtomicWriteOptions& options) {
  return write_in_folder(folder.fd(), std::string(name), bytes, options);
}

std::expected<UniqueFd, OpenError> open_regular_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    // ELOOP is a symlink refused by O_NOFOLLOW; ENXIO a FIFO with no writer or a socket.
    const bool not_regular = errno == ELOOP || errno == ENXIO;
    if (not_regular) return std::unexpected(OpenError{OpenFailure::not_regular, "not a regular file", errno});
    return std::unexpected(OpenError{OpenFailure::cannot_open, system_error("open"), errno});
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(OpenError{OpenFailure::not_regular, system_error("stat")});
  if (!S_ISREG(st.st_mode)) return std::unexpected(OpenError{OpenFailure::not_regular, "not a regular file"});
  return fd;
}

std::expected<std::string, ReadError> read_regular_file_within(const std::filesystem::path& path, std::size_t cap) {
  auto fd = open_regular_file(path);
  if (!fd) {
    const auto& e = fd.error();
    const ReadFailure kind = e.kind == OpenFailure::not_regular ? ReadFailure::not_regular
                             : e.error_number == ENOENT         ? ReadFailure::not_found
                                                                : ReadFailure::cannot_open;
    return std::unexpected(ReadError{kind, e.text});
  }
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return std::unexpected(ReadError{ReadFailure::read_failed, system_error("stat")});
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > cap) return std::unexpected(ReadError{ReadFailure::too_large, "file too large"});
  // One byte beyond the cap is enough to tell that the file grew past it.
  std::string out(static_cast<std::size_t>(size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == out.size()) {
      if (out.size() > cap) break;
      out.resize(std::min<std::size_t>(out.size() * 2, cap + 1));
    }
    const ssize_t n = ::read(fd->get(), out.data() + filled, out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(ReadError{ReadFailure::read_failed, system_error("read")});
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > cap) return std::unexpected(ReadError{ReadFailure::grew_past_cap, "file too large"});
  out.resize(filled);
  return out;
}

std::expected<std::string, std::string> read_file_capped(const std::filesystem::path& path, std::size_t cap) {
  auto bytes = read_regular_file_within(path, cap);
  if (!bytes) return std::unexpected(std::move(bytes.error().text));
  return std::move(*bytes);
}

}  // namespace pemo::core
