#include "shell/stale_temp_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <optional>

#include "companion_store/companion_file_io.hpp"
#include "core/diagnostics.hpp"
#include "secrets/credential_store.hpp"
#include "updater/release_staging.hpp"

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

std::size_t remove_stale_temp_files(const core::OwnFolder& folder, std::uint64_t now_ms) {
  // The listing gets a descriptor of its own; every test and removal goes through the folder's.
  DIR* listing = ::fdopendir(::dup(folder.fd()));
  if (listing == nullptr) return 0;
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    struct stat st {};
    // Anything but a regular file under one of our names (a symlink, say) is not ours.
    if (::fstatat(folder.fd(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!is_stale_temp_file(name, modified_ms(st), now_ms, process_alive)) continue;
    if (::unlinkat(folder.fd(), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

void remove_stale_temp_files_at_start(const fs::path& data_dir, const std::optional<fs::path>& local_data_dir,
                                      std::uint64_t now_ms) {
  if (auto data = core::OwnFolder::open(data_dir)) {
    remove_stale_temp_files(*data, now_ms);
    if (auto packs = data->subfolder(companion_store::kPacksFolderName, core::FolderCreation::existing)) {
      remove_stale_temp_files(*packs, now_ms);
    }
  } else if (data.error().error_number == ELOOP) {
    core::diagnostic("Files", data.error().text);
  }
  if (!local_data_dir) return;
  if (auto local = core::OwnFolder::open(*local_data_dir)) {
    if (auto staging = local->subfolder(updater::kStagingFolderName, core::FolderCreation::existing)) {
      remove_stale_temp_files(*staging, now_ms);
    }
  }
}

}  // namespace pemo::shell
