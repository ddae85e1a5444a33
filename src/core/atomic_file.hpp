// Writes a file so that readers only ever see the old or the new whole content: a temporary
// file in the same folder (created exclusively, 0600, never through a symlink), every byte
// written, flushed, renamed over the target, and the folder flushed. On any failure the
// temporary file is removed and the target is untouched.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/unique_fd.hpp"

namespace pemo::core {

// ".{target name}.{attempt}.tmp"
[[nodiscard]] std::string default_temp_name(std::string_view target_name, unsigned attempt);

struct AtomicWriteOptions {
  // Name of the temporary file for the target's file name and the attempt (0, 1, …); a name that
  // already exists is skipped and the next attempt's name tried.
  std::function<std::string(std::string_view target_name, unsigned attempt)> temp_name = default_temp_name;
  unsigned max_attempts = 16;
};

// The error text names the step that failed and the system's reason.
[[nodiscard]] std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                                     std::string_view bytes,
                                                                     const AtomicWriteOptions& options = {});

// Why a file could not be opened for reading: it is not there (or cannot be opened at all), or
// what is there is not a regular file (a symlink, folder, FIFO, socket or device).
enum class OpenFailure : std::uint8_t { cannot_open, not_regular };

struct OpenError {
  OpenFailure kind = OpenFailure::cannot_open;
  std::string text;
};

// Opens a regular file for reading. A symlink in the last place is not followed and a FIFO or
// device never blocks the caller: both are "not a regular file", like a folder.
[[nodiscard]] std::expected<UniqueFd, OpenError> open_regular_file(const std::filesystem::path& path);

// Reads a whole regular file of at most `cap` bytes; a larger file is an error ("file too large"),
// anything but a regular file is "not a regular file".
[[nodiscard]] std::expected<std::string, std::string> read_file_capped(const std::filesystem::path& path,
                                                                       std::size_t cap);

}  // namespace pemo::core
