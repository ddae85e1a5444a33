// The two primitives every companion file goes through: a bounded reader that hands out only a
// regular UTF-8 file within its limit, and the atomic writer with the companion's temporary
// names. Both answer an error with a kind and the text the commands show unchanged.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/atomic_file.hpp"

namespace pemo::companion_store {

enum class FileErrorKind : std::uint8_t { not_found, already_exists, invalid_input, invalid_data, system };

struct FileError {
  FileErrorKind kind = FileErrorKind::system;
  std::string text;
  bool operator==(const FileError&) const = default;
};

template <class T>
using FileResult = std::expected<T, FileError>;

inline constexpr std::string_view kScriptFileName = "companion.json";
inline constexpr std::string_view kOverlayFileName = "companion.custom.json";
inline constexpr std::string_view kOverlayBackupFileName = "companion.custom.backup.json";
inline constexpr std::string_view kPacksFolderName = "packs";
inline constexpr std::string_view kEnabledFlagFileName = "companion-enabled.json";

inline constexpr std::size_t kScriptLimit = 262'144;
inline constexpr std::size_t kOverlayLimit = 131'072;
inline constexpr std::size_t kPackLimit = 65'536;
inline constexpr std::size_t kEnabledFlagLimit = 16;

// Temporary names tried by one write before it gives up with the last creation error.
inline constexpr unsigned kMaxTempNames = 10'000;

inline constexpr std::string_view kNotRegularWithinLimit = "companion file is not a regular file within the size limit";
inline constexpr std::string_view kExceedsLimit = "companion file exceeds the size limit";
inline constexpr std::string_view kInvalidInputText = "invalid input parameter";

// The whole file as UTF-8 text, no byte-order mark or line end removed. Symlinks, folders,
// FIFOs and devices are refused at once, a file over `limit` by its size before any read.
[[nodiscard]] FileResult<std::string> read_companion_file_limited(const std::filesystem::path& path, std::size_t limit);

// The process-wide counter behind the temporary names; every name tried takes the next value.
[[nodiscard]] std::atomic<std::uint64_t>& companion_temp_counter();

// ".pemo-companion-<pid>-<n>.tmp" with n the counter's next value.
[[nodiscard]] std::string next_companion_temp_name(std::atomic<std::uint64_t>& counter);

// The writer's options for companion files: their temporary names from `counter`, at most
// kMaxTempNames of them.
[[nodiscard]] core::AtomicWriteOptions companion_write_options(
    core::WriteMode mode, std::atomic<std::uint64_t>& counter = companion_temp_counter());

// The data folder (made 0700 with its missing ancestors), or its `packs` folder inside it, held
// open for writing; a symbolic link in either place is refused, so no write lands outside.
enum class CompanionFolder : std::uint8_t { data, packs };
[[nodiscard]] FileResult<core::OwnFolder> open_companion_folder(const std::filesystem::path& folder,
                                                                CompanionFolder which);

// Writes `bytes` to the file `name` inside an open companion folder, atomically.
[[nodiscard]] FileResult<void> write_companion_file(const core::OwnFolder& folder, std::string_view name,
                                                    std::string_view bytes, core::WriteMode mode);
// The same for a file directly in the data folder `path`'s parent names, opened as above.
[[nodiscard]] FileResult<void> write_companion_file(const std::filesystem::path& path, std::string_view bytes,
                                                    core::WriteMode mode);

// An error of the operating system, kind by errno.
[[nodiscard]] FileError system_file_error(int error_number, std::string text);
[[nodiscard]] FileError folder_file_error(core::FolderError error);

}  // namespace pemo::companion_store
