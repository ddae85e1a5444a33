// Writes a file so that readers only ever see the old or the new whole content: a temporary
// file in the same folder (created exclusively, 0600, never through a symlink), every byte
// written, flushed, renamed over the target, and the folder flushed. On any failure the
// temporary file is removed and the target is untouched.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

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

// Reads a whole file of at most `cap` bytes; a larger file is an error ("file too large").
[[nodiscard]] std::expected<std::string, std::string> read_file_capped(const std::filesystem::path& path,
                                                                       std::size_t cap);

}  // namespace pemo::core
