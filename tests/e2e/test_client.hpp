// The foreign application of the desktop tests: one window over the whole screen, carrying its
// process id, that writes "window <id>" to `report` once mapped and "press <x> <y>" (root
// coordinates) for every button press. It runs until it is stopped.
#pragma once

#include <filesystem>

namespace pemo::e2e {

int run_test_client(const std::filesystem::path& report);

}  // namespace pemo::e2e
