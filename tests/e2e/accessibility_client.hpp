// What an assistive tool (a screen reader) sees of a process's windows over AT-SPI, asked from the
// calling thread on a bus connection of its own.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace pemo::e2e {

// The names of the windows process `pid` exposes, as its accessibility bridge answers them; an
// error when the accessibility bus, the process or one of its answers is missing.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> accessible_window_names(std::uint32_t pid);

}  // namespace pemo::e2e
