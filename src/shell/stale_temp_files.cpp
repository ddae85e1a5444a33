#include "shell/stale_temp_files.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <optional>

#include "secrets/credential_store.hpp"

namespace pemo::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOwnPrefix = ".pemo-";
constexpr std::string_view kTempSuffix = ".tmp";

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The writer's process id of ".pemo-<what>-<pid>-<n>.tmp", or nothing for any other name.
std::optional<std::uint64_t> writer_pid(std::string_view name) {
  if (!name.starts_with(kOwnPrefix) || !name.ends_with(kTempSuffix)) return std::nullopt;
  name.remove_prefix(kOwnPrefix.size());
  name.remove_suffix(kTempSuffix.size());
  const auto last_dash = name.rfind('-');
  if (last_dash == std::string_view::npos || !all_digits(name.substr(last_dash + 1))) return std::nullopt;
  name = name.substr(0, last_dash);
  const auto pid_dash = name.rfind('-');
  if (pid_dash == std::string_view::npos || pid_dash == 0) return std::nullopt;
  const std::string_view pid_text = name.substr(pid_dash + 1);
  std::uint64_t pid = 0;
  const auto [end, ec] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
  if (ec != std::errc{} || end != pid_text.data() + pid_text.size() || !all_digits(pid_text)) return std::nullopt;
  return pid;
}

bool process_alive(std::uint64_t pid) {
  if (pid == 0 || pid > static_cast<std::uint64_t>(INT32_MAX)) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::int64_t modified_ms(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

}  // namespace

bool is_stale_temp_file(std::string_view name, std::int64_t modified, std::uint64_t now_ms, const ProcessAlive& alive) {
  const auto pid = writer_pid(name);
  if (!pid && name != secrets::kVaultTempFileName) return false;
  if (pid && !alive(*pid)) return true;
  return modified >= 0 && static_cast<std::uint64_t>(modified) + kStaleTempAgeMs <= now_ms;
}

std::size_t remove_stale_temp_files(const fs::path& folder, std::uint64_t now_ms) {
  std::size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    struct stat st {};
    // lstat: a symlink or anything but a regular file under one of our names is not ours.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!is_stale_temp_file(name, modified_ms(st), now_ms, process_alive)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace pemo::shell
