// Sending the optimizer's state to the pages: the view built from the runtime record, the perch
// held while the optimizer is busy, and the failure phase every flow ends in when it cannot go on.
#pragma once

#include <expected>
#include <string>

#include "magic/magic_services.hpp"
#include "magic/magic_state_view.hpp"

namespace pemo::magic {

inline constexpr std::uint64_t kFailedRecoverSecs = 5;

// The current view; the poisoned-lock text when the runtime lock is unusable. Emits nothing.
[[nodiscard]] std::expected<MagicStateView, std::string> current_magic_state(MagicServices& services);

// Builds the view, holds the perch while any phase but idle is current and emits the view.
// Takes one lock at a time; the caller holds none of the optimizer's.
void publish_magic_state(MagicServices& services);

// The phase `failed_recover` with `message` for 5 s, then published.
void fail_magic_cast(MagicServices& services, std::string message);

}  // namespace pemo::magic
