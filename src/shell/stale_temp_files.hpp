// A save killed half-way leaves its temporary file in the data folder, and nothing else would
// ever remove it. At start we remove our own leftovers: only names our writers use, only regular
// files, and only where no running writer can still own one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "core/own_folder.hpp"

namespace pemo::shell {

// A temporary file younger than this may belong to a save in progress in another instance.
inline constexpr std::uint64_t kStaleTempAgeMs = 10'000;

// Whether the process with this id still runs.
using ProcessAlive = std::function<bool(std::uint64_t pid)>;

// Whether `name` is one of our temporary files that no running writer can own: a
// ".pemo-<what>-<pid>-<n>.tmp" whose process is gone, or any of our names older than
// kStaleTempAgeMs (a time from the future is never old).
[[nodiscard]] bool is_stale_temp_file(std::string_view name, std::int64_t modified_ms, std::uint64_t now_ms,
                                      const ProcessAlive& alive);

// Removes the stale temporary files directly inside `folder`; returns how many went.
std::size_t remove_stale_temp_files(const core::OwnFolder& folder, std::uint64_t now_ms);

// The same in every folder the program writes: the data folder, its `packs` folder and the
// update staging folder inside `local_data_dir`. A data folder that is a symbolic link is
// named in one line on standard error (nothing is saved through it).
void remove_stale_temp_files_at_start(const std::filesystem::path& data_dir,
                                      const std::optional<std::filesystem::path>& local_data_dir, std::uint64_t now_ms);

}  // namespace pemo::shell
