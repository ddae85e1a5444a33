// The foreign application of the desktop tests: one window over the whole screen, carrying its
// process id, that writes "window <id>" to `report` once mapped and "press <x> <y>" (root
// coordinates) for every button press. It runs until it is stopped.
#pragma once

#include <filesystem>
#include <span>

namespace pemo::e2e {

int run_test_client(const std::filesystem::path& report);

// Another program's global shortcut: takes Alt+S on the root window, writes "grabbed" to `report`
// and holds it until it is stopped.
int run_key_holder(const std::filesystem::path& report);

// The user's web browser: appends "url <argument>" to `report` for each argument it is started with.
int run_url_handler(const std::filesystem::path& report, std::span<char* const> arguments);

}  // namespace pemo::e2e
