// The short change stamp the pages poll: one text per companion file from its size and last-write
// time, so any rewrite changes it without a byte of content being read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "companion_store/companion_file_io.hpp"

namespace pemo::companion_store {

// "SystemTime { intervals: N }", N the instant as 100-nanosecond intervals since 1601-01-01 UTC.
[[nodiscard]] std::string system_time_text(std::int64_t unix_seconds, std::int64_t nanoseconds);

// "missing", or "<length>-" + the last-write time's text; links are followed, nothing is opened.
[[nodiscard]] FileResult<std::string> stat_companion_file(const std::filesystem::path& path);

// "v2|<companion.json>|<companion.custom.json>|<pack>:<stamp or err>,…"
[[nodiscard]] FileResult<std::string> compute_companion_config_stamp(const std::filesystem::path& folder);

}  // namespace pemo::companion_store
