// The composition root on Linux: picks the host, the runtime and the clock, and hands them to
// the shell's start-up. A quit asked for before the host exists ends the start with 0.
#pragma once

#include <span>
#include <string_view>

#include "core/quit_request.hpp"

namespace pemo::app {

[[nodiscard]] int run_on_this_desktop(std::span<const std::string_view> argv, core::QuitRequest& quit);

}  // namespace pemo::app
