// Creates a folder and its missing parents readable by the user alone (0700), for the files
// that hold the user's settings and keys. Folders that already exist keep their permissions.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace pemo::core {

// The error text is the system's reason, e.g. "Not a directory".
[[nodiscard]] std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder);

}  // namespace pemo::core
