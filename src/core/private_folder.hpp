// Creates a folder and its missing parents readable by the user alone (0700), for the files
// that hold the user's settings and keys. Folders that already exist keep their permissions.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace pemo::core {

// The error text is the system's reason, e.g. "Not a directory".
[[nodiscard]] std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder);

// One folder inside a folder of ours, for files the program writes there: made 0700, or taken as
// it is when it is already a real folder of this user. A symlink (even to a folder), another
// user's folder or anything else there is refused, never followed or changed.
[[nodiscard]] std::expected<void, std::string> create_own_subfolder(const std::filesystem::path& folder);

}  // namespace pemo::core
