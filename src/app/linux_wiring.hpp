// The composition root on Linux: picks the host, the runtime and the clock, and hands them to
// the shell's start-up.
#pragma once

#include <span>
#include <string_view>

namespace pemo::app {

[[nodiscard]] int run_on_this_desktop(std::span<const std::string_view> argv);

}  // namespace pemo::app
