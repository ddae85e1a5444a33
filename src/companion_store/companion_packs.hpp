// Dialogue pack files in the folder "packs": the name rule shared by import, delete, the stamp and
// the snapshot, and the listing that feeds the stamp and the snapshot.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pemo::companion_store {

inline constexpr std::string_view kPackSuffix = ".pemopack.json";
inline constexpr std::size_t kMinPackNameBytes = 15;
inline constexpr std::size_t kMaxPackNameBytes = 96;
inline constexpr std::size_t kMaxListedPacks = 24;

// An ASCII letter or digit, '-', '.' or '_'.
[[nodiscard]] bool is_pack_filename_char(char c);

// 15 to 96 bytes ending in ".pemopack.json", not starting with '.', no '/', '\\' or "..", and
// only pack name characters before the suffix.
[[nodiscard]] bool validate_pack_filename(std::string_view name);

// The pack names in `folder`/packs in ascending byte order ("Zed" before "abc"), at most 24.
// A folder that cannot be listed has none; entries are not tested for being files.
[[nodiscard]] std::vector<std::string> list_companion_packs(const std::filesystem::path& folder);

}  // namespace pemo::companion_store
