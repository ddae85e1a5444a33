// The full companion script companion.json, seeded once per run from the built-in default, and
// the on/off flag file companion-enabled.json.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "companion_store/companion_file_io.hpp"

namespace pemo::companion_store {

// The text of companion.json. While it is missing and nothing was seen this run, the built-in
// script is written first (create-only: a file another writer made meanwhile is kept). `seeded`
// is the flag behind the companion configuration lock, which the caller holds.
[[nodiscard]] FileResult<std::string> ensure_companion_config(bool& seeded, const std::filesystem::path& folder);

// The flag stored at the last switch: on when the file is missing, off when it is anything but
// the JSON literal true (surrounding white space allowed). Never fails.
[[nodiscard]] bool read_companion_enabled_flag(const std::filesystem::path& folder);

// "true" or "false": the whole content of companion-enabled.json, no line end.
[[nodiscard]] std::string_view companion_enabled_text(bool on);

[[nodiscard]] FileResult<void> write_companion_enabled_flag(const std::filesystem::path& folder, bool on);

}  // namespace pemo::companion_store
