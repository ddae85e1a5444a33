// Writes a file so that readers only ever see the old or the new whole content: a temporary
// file in the same folder (created exclusively, 0600, never through a symlink), every byte
// written, flushed, renamed over the target (or linked in as the target only while there is
// none), and the folder flushed, each step relative to the folder opened once. On any failure the temporary file is
// removed and the target is untouched. The one bounded reader of regular files sits beside it.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/own_folder.hpp"
#include "core/unique_fd.hpp"

namespace pemo::core {

// ".{target name}.{attempt}.tmp"
[[nodiscard]] std::string default_temp_name(std::string_view target_name, unsigned attempt);

// Replace puts the new content in place whatever was there; create-only adds the target only
// when it does not exist yet, and an existing target (even one that appeared meanwhile) is left
// exactly as it was and counts as success.
enum class WriteMode : std::uint8_t { replace, create_only };

struct AtomicWriteOptions {
  // Name of the temporary file for the target's file name and the attempt (0, 1, …); a name that
  // already exists is skipped and the next attempt's name tried, at most `max_attempts` names.
  std::function<std::string(std::string_view target_name, unsigned attempt)> temp_name = default_temp_name;
  unsigned max_attempts = 16;
  WriteMode mode = WriteMode::replace;
};

// The error text names the step that failed and the system's reason; when every temporary name
// tried was taken it is the last creation's error. The target's folder is opened as an OwnFolder:
// a symbolic link in its place is refused, never written through.
[[nodiscard]] std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                                     std::string_view bytes,
                                                                     const AtomicWriteOptions& options = {});

// The same write of the file `name` inside a folder held open: every step (create, rename, link,
// remove) is relative to that folder, so a link in the folder's place can never redirect it.
[[nodiscard]] std::expected<void, std::string> write_file_atomically(const OwnFolder& folder, std::string_view name,
                                                                     std::string_view bytes,
                                                                     const AtomicWriteOptions& options = {});

// Why a file could not be opened for reading: it is not there (or cannot be opened at all), or
// what is there is not a regular file (a symlink, folder, FIFO, socket or device).
enum class OpenFailure : std::uint8_t { cannot_open, not_regular };

struct OpenError {
  OpenFailure kind = OpenFailure::cannot_open;
  std::string text;
  int error_number = 0;  // errno of a failed open, 0 otherwise
};

// Opens a regular file for reading. A symlink in the last place is not followed and a FIFO or
// device never blocks the caller: both are "not a regular file", like a folder.
[[nodiscard]] std::expected<UniqueFd, OpenError> open_regular_file(const std::filesystem::path& path);

// Why a bounded read gave no content. `too_large` is decided by the file's size before reading;
// `grew_past_cap` when more than the cap arrived anyway (the file grew after that check).
enum class ReadFailure : std::uint8_t { not_found, cannot_open, not_regular, too_large, grew_past_cap, read_failed };

struct ReadError {
  ReadFailure kind = ReadFailure::cannot_open;
  std::string text;
};

// Reads a whole regular file of at most `cap` bytes, never holding or reading more than cap + 1
// bytes whatever the file's real size: a larger file is "file too large", anything but a regular
// file "not a regular file".
[[nodiscard]] std::expected<std::string, ReadError> read_regular_file_within(const std::filesystem::path& path,
                                                                             std::size_t cap);

// The same read for callers that only show the reason.
[[nodiscard]] std::expected<std::string, std::string> read_file_capped(const std::filesystem::path& path,
                                                                       std::size_t cap);

}  // namespace pemo::core
