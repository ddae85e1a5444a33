// Writes a verified installer package where only this user can reach it: a staging folder that
// is ours and 0700 (never a link), and a new executable file in it that no earlier name or link
// can stand in for. A file that cannot be written whole is removed again.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace pemo::updater {

inline constexpr std::string_view kStagingFolderName = "pemo_updater_staging";

// "verified_release_<ms>.setup.run", or "verified_release_<ms>-<n>.setup.run" for the n-th clash.
[[nodiscard]] std::string staged_file_name(std::uint64_t wall_ms, unsigned clash);

// Stages the package under `local_data_dir`/pemo_updater_staging (created with its missing
// parents), or, without a local data folder, in a fresh private folder of the temporary folder.
// The path of the staged file, or the system's error text.
[[nodiscard]] std::expected<std::filesystem::path, std::string> stage_verified_package(
    std::span<const std::uint8_t> package, const std::optional<std::filesystem::path>& local_data_dir,
    std::uint64_t wall_ms);

}  // namespace pemo::updater
