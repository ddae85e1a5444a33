// Whether an update may replace the installed program in place. Only a program inside an
// application bundle (Name.app/Contents/MacOS/) can be in a read-only or translocated spot;
// every other installation answers writable.
#pragma once

#include <filesystem>
#include <optional>

namespace pemo::updater {

// The bundle folder of the running executable, or nothing.
[[nodiscard]] std::optional<std::filesystem::path> app_bundle_location();
// The bundle folder that holds `executable`, or nothing.
[[nodiscard]] std::optional<std::filesystem::path> bundle_of_executable(const std::filesystem::path& executable);
// Probes the bundle's parent folder with a file that is created and removed at once.
[[nodiscard]] bool can_write_install_location(const std::optional<std::filesystem::path>& bundle);

}  // namespace pemo::updater
