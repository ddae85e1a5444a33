#include "companion_store/companion_stamp.hpp"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <limits>

#include "companion_store/companion_packs.hpp"

namespace pemo::companion_store {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochGapSeconds = 11'644'473'600;
constexpr std::int64_t kIntervalsPerSecond = 10'000'000;

}  // namespace

std::string system_time_text(std::int64_t unix_seconds, std::int64_t nanoseconds) {
  // No file system gives times that do not fit; such a count is held at the end of the range.
  std::int64_t n = 0;
  const bool fits = !__builtin_add_overflow(unix_seconds, kEpochGapSeconds, &n) &&
                    !__builtin_mul_overflow(n, kIntervalsPerSecond, &n) &&
                    !__builtin_add_overflow(n, nanoseconds / 100, &n);
  if (!fits) n = unix_seconds < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return "SystemTime { intervals: " + std::to_string(n) + " }";
}

FileResult<std::string> stat_companion_file(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::string("missing");
    return std::unexpected(system_file_error(errno, std::string("stat: ") + std::strerror(errno)));
  }
  return std::to_string(st.st_size) + "-" + system_time_text(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

FileResult<std::string> compute_companion_config_stamp(const std::filesystem::path& folder) {
  auto script = stat_companion_file(folder / kScriptFileName);
  if (!script) return std::unexpected(std::move(script.error()));
  auto overlay = stat_companion_file(folder / kOverlayFileName);
  if (!overlay) return std::unexpected(std::move(overlay.error()));
  std::string stamp = "v2|" + *script + "|" + *overlay + "|";
  bool first = true;
  for (const auto& name : list_companion_packs(folder)) {
    const auto pack = stat_companion_file(folder / kPacksFolderName / name);
    stamp += first ? "" : ",";
    stamp += name + ":" + (pack ? *pack : std::string("err"));
    first = false;
  }
  return stamp;
}

}  // namespace pemo::companion_store
